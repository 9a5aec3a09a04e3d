#pragma once
// The print preview control of the program: the pages of a print job shown on screen
// before they go to the printer.
#include <QPrintPreviewWidget>

class TPreviewControl : public QPrintPreviewWidget
{
public:
    using QPrintPreviewWidget::QPrintPreviewWidget;
};
