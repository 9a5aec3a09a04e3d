#pragma once
// A bevel or panel: a container with a pane colour (or transparent), an optional border
// and an optional background picture, over which child controls are placed and aligned.
#include <QPixmap>
#include <QWidget>
#include <string>

class TBevel : public QWidget
{
public:
    enum BorderStyle { bvNONE = 0, bvRAISED = 1, bvLOWERED = 2, bvFRAME = 7 };

    explicit TBevel(QWidget *parent);

    int nClrPane() const { return m_paneColour; }
    void setPaneColour(int colour);
    // Transparent is the same as pane colour -1.
    void setTransparent(bool on);
    int nBorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    // Background picture drawn to fit the panel, keeping its proportions; the mode picks
    // the horizontal place: 0 left, 1 right, 2 centre (the rest is ignored).
    void setBackgroundPicture(const std::string &name, int mode = 0);
    void setGradient(int style, int secondColour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_paneColour = -1;
    int m_borderStyle = bvNONE;
    int m_gradientStyle = 0;
    int m_secondColour = -1;
    QPixmap m_picture;
    int m_pictureMode = 0;
};
