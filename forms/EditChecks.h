#pragma once
// The tax-identifier and ledger-account checks on an edit field.
class TEdit;

// The field's identifier cleaned and completed: a right one is written back in the normal
// text colour, a wrong one shown in red. True when right.
bool VALIDNIF(TEdit *edit);
// The field's short account code expanded and written back when it changed.
void VALIDCTA(TEdit *edit);
