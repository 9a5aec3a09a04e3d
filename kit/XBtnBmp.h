#pragma once
// The kit's bitmap button: a push button with a picture (and an optional caption), flat or
// raised, whose picture size the program may change before it is shown.
#include "common/Value.h"

#include <QPushButton>
#include <functional>
#include <string>

class XBtnBmp : public QPushButton
{
public:
    explicit XBtnBmp(QWidget *parent, const std::string &caption = {});

    void setCaption(const std::string &caption);
    std::string cCaption() const;
    // Picture size in pixels.
    int nBmpWidth() const { return m_bmpWidth; }
    int nBmpHeight() const { return m_bmpHeight; }
    void setBitmapSize(int width, int height);
    // The picture: a resource name.
    virtual void SetBitmaps(const std::string &name);
    void setTextColour(int colour);

    Value Cargo;
    std::function<void(XBtnBmp *)> OnClick;

protected:
    void applyPicture();

    int m_bmpWidth = 16;
    int m_bmpHeight = 16;
    std::string m_bitmapName;
};
