#pragma once
// The flat touch button: a pane colour with a text colour, a caption with its alignment, a
// picture from the resources, and a shortcut label in the top-right corner ("Enter",
// "Esc"). nStyle picks the light (0) or dark (2) look of the colours left at -1.
#include "common/Value.h"

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <functional>
#include <string>

class TButtonEx : public QAbstractButton
{
public:
    explicit TButtonEx(QWidget *parent, const std::string &caption = {});

    std::string cCaption() const;
    void setCaption(const std::string &caption);

    int nClrPane() const { return m_paneColour; }
    void setPaneColour(int colour);
    int nClrText() const { return m_textColour; }
    void setTextColour(int colour);
    int nStyle() const { return m_style; }
    void setStyle(int style);

    // Picture by resource name, drawn at the given size in design units.
    const std::string &cBitmap() const { return m_bitmapName; }
    void setBitmap(const std::string &name, int width = 0, int height = 0);
    void setPicture(const QPixmap &pixmap, int width = 0, int height = 0);

    // Caption alignment (TextAlign: taLEFT, taRIGHT, taCENTER); the picture goes before the
    // caption, nMargin design units from the left edge when the caption is left-aligned.
    int nAlignment() const { return m_alignment; }
    void setAlignment(int alignment);
    int nMargin() const { return m_margin; }
    void setMargin(int margin);

    const std::string &cShortcut() const { return m_shortcut; }
    void setShortcut(const std::string &text);
    QFont oFontShortcut() const { return m_shortcutFont; }
    void setShortcutFont(const QFont &font);

    bool lHot() const { return m_hot; }

    Value Cargo;
    std::function<void(TButtonEx *)> OnClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor faceColour() const;
    QColor captionColour() const;

    int m_paneColour = -1;
    int m_textColour = -1;
    int m_style = 0;
    std::string m_bitmapName;
    QPixmap m_picture;
    QSize m_pictureSize;
    int m_alignment = 2;
    int m_margin = 0;
    std::string m_shortcut;
    QFont m_shortcutFont;
    bool m_hot = false;
};
