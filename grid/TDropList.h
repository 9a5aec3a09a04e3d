#pragma once
// The drop-down list of a cell editor: a borderless window under the editor (above it
// when the monitor's bottom is near), as tall as its items up to 250 pixels. Enter or a
// click chooses, F4 and Esc close; moving through the list chooses nothing. It closes
// as soon as it loses activation.
#include <QPointer>
#include <QWidget>

class QListWidget;
class TBrowseEdit;

class TDropList : public QWidget
{
public:
    explicit TDropList(TBrowseEdit *edit);
    ~TDropList() override;

    QPointer<TBrowseEdit> oEdit;
    QListWidget *oLB;

    void Ok();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
