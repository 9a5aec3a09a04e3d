/*
 * Gives a TForm the common dialog setup: the border and size fields, a Cancelar button that closes
 * the form with result 2, and Esc and Enter mapped to the buttons.
 */
#include "forms/DialogFrame.h"

#include "forms/TBtnBmp.h"
#include "forms/TForm.h"
#include "kit/Layout.h"

void setDialogFrame(TForm &form, int clientWidth, int clientHeight, const std::string &caption)
{
    form.nBorderStyle = TForm::bsDIALOG;
    form.lMaxButton = false;
    form.lMinButton = false;
    form.lHelpIcon = false;
    form.lCentered = true;
    form.nClientWidth = clientWidth;
    form.nClientHeight = clientHeight;
    form.setCaption(caption);
}

TBtnBmp *addCancelButton(TForm &form, int left, int top)
{
    auto *button = new TBtnBmp(form.client(), "Cancelar");
    button->SetBitmaps("BMP_CANCEL");
    setBounds(button, left, top, 90, 25);
    // The lambda holds the form by reference, so the form must outlive the button; the result is
    // set before Close so that the caller of the modal form reads 2.
    button->OnClick = [&form](XBtnBmp *) {
        form.nModalResult = 2;
        form.Close();
    };
    return button;
}

void setDialogKeys(TForm &form, TBtnBmp *cancel, TBtnBmp *accept)
{
    // Replaces any earlier OnKeyDown of the form. cancel is clicked without a null check, so it
    // must be given; returning false leaves other keys, and Enter on a disabled accept, unhandled.
    form.OnKeyDown = [cancel, accept](TForm *, int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape) {
            cancel->click();
            return true;
        }
        if (accept && (key == Qt::Key_Return || key == Qt::Key_Enter) && accept->isEnabled()) {
            accept->click();
            return true;
        }
        return false;
    };
}
