#pragma once
// The window of the SQL error report: a dialog with a read-only memo holding the report
// and one button that closes it.
#include <string>

// Shows the report modally; answers 1 when the button closed it.
int showSqlErrorWindow(const std::string &text, const std::string &caption, const std::string &button);
