#pragma once
// What the program's fixed-size dialogs build alike: the frame, the "Cancelar" button and
// the keys that press the buttons.
#include <string>

class TBtnBmp;
class TForm;

// A dialog border without maximise, minimise or help buttons, centred, of the client size
// (design units) and caption; set before the form's Create().
void setDialogFrame(TForm &form, int clientWidth, int clientHeight, const std::string &caption);
// The "Cancelar" button, 90 x 25 at left, top of the client area, that closes the dialog with
// result 2.
TBtnBmp *addCancelButton(TForm &form, int left, int top);
// Esc presses cancel; Return or Enter presses accept when one is given and it is enabled.
void setDialogKeys(TForm &form, TBtnBmp *cancel, TBtnBmp *accept = nullptr);
