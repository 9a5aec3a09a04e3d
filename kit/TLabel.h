#pragma once
// A label: caption (Windows-1252), text and pane colours, transparency, alignment,
// several lines, automatic size, and a click event.
#include <QLabel>
#include <functional>
#include <string>

class TLabel : public QLabel
{
public:
    explicit TLabel(QWidget *parent, const std::string &caption = {});

    std::string cCaption() const;
    void setCaption(const std::string &caption);

    int nClrText() const { return m_textColour; }
    void setTextColour(int colour);
    int nClrPane() const { return m_paneColour; }
    void setPaneColour(int colour);
    bool lTransparent() const { return m_transparent; }
    void setTransparent(bool on);
    int nAlignment() const { return m_alignment; }
    void setAlignment(int alignment);  // TextAlign values
    void setMultiLine(bool on);
    // With automatic size the label takes the size of its text (its width stays when it
    // holds several lines).
    bool lAutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    std::function<void(TLabel *)> OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyAutoSize();

    int m_textColour = -1;
    int m_paneColour = -1;
    bool m_transparent = true;
    int m_alignment = 0;
    bool m_autoSize = false;
};
