#pragma once
// The dimmed window that covers the monitor behind a touch form. A left click on it runs
// OnClick (the touch form's close) unless that was cleared; every non-empty resize spreads
// it over the whole monitor again.
#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <functional>

class TouchBackdrop : public QWidget
{
    Q_OBJECT
public:
    TouchBackdrop(QWidget *parent, const QColor &colour, int alpha);

    QColor colour() const { return m_colour; }
    int alpha() const { return m_alpha; }
    void setColour(const QColor &colour, int alpha);
    // Covers the monitor of the window given (or the primary one).
    void coverMonitor(const QWidget *reference = nullptr);
    // Shows it without taking the activation from any window.
    void showBehind();
    // What it covers, as it is to be shown dimmed (the program's own windows below it).
    void setSnapshot(const QPixmap &snapshot);

    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_colour;
    int m_alpha;
    bool m_covering = false;
    QPixmap m_snapshot;  // the screen it covers, taken as it is shown
};
