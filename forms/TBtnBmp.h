#pragma once
// The bitmap button of the program: picture sizes follow the display scale.
#include "kit/XBtnBmp.h"

class TBtnBmp : public XBtnBmp
{
public:
    using XBtnBmp::XBtnBmp;

    // A 1 x 1 picture size becomes SCALEIMAGESIZE(16); any other is scaled the same way.
    void SetBitmaps(const std::string &name) override;

private:
    bool m_sizesScaled = false;
};
