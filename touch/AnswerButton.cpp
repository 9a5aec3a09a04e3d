/*
 * Gives a touch-form answer button its colours and a corner shortcut label, and stops it from
 * taking the focus.
 */
#include "touch/AnswerButton.h"

#include "kit/Fonts.h"
#include "kit/TButtonEx.h"

void setAnswerButtonLook(TButtonEx *button, int textColour, int paneColour, const std::string &shortcut)
{
    button->setTextColour(textColour);
    button->setPaneColour(paneColour);
    button->setShortcut(shortcut);
    button->setShortcutFont(shortcutFont());
    button->setFocusPolicy(Qt::NoFocus);
}
