/*
 * Scales the picture size to the display scale only on the first SetBitmaps call, so later calls
 * load at the size already scaled and never scale it twice.
 */
#include "forms/TBtnBmp.h"

#include "forms/TitleBar.h"

void TBtnBmp::SetBitmaps(const std::string &name)
{
    if (m_sizesScaled) {
        XBtnBmp::SetBitmaps(name);
        return;
    }
    m_sizesScaled = true;
    if (m_bmpWidth == 1 && m_bmpHeight == 1) {
        m_bmpWidth = SCALEIMAGESIZE(16);
        m_bmpHeight = SCALEIMAGESIZE(16);
    } else {
        m_bmpWidth = SCALEIMAGESIZE(m_bmpWidth);
        m_bmpHeight = SCALEIMAGESIZE(m_bmpHeight);
    }
    XBtnBmp::SetBitmaps(name);
}
