/*
 * Stores each control's alignment, scaled margins and anchors as dynamic properties and places the
 * children of a container from them. Setting an alignment or anchors installs one shared event
 * filter on the parent, once per parent. Each resize or layout request of that parent then runs
 * realign. realign first packs the aligned children into strips of the free area, pass by pass. It
 * then moves the anchored, unaligned children relative to the bounds and parent size recorded when
 * they were anchored.
 */
#include "kit/Layout.h"

#include "kit/Application.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>

namespace {

const char *const alignProperty = "kitAlign";
const char *const marginsProperty = "kitAlignMargins";
const char *const anchorsProperty = "kitAnchors";
const char *const anchorBaseProperty = "kitAnchorBase";      // the control's bounds when anchored
const char *const anchorParentProperty = "kitAnchorParent";  // the parent's size then
// Marks a container that already has the filter, so the filter is installed only once.
const char *const watchedProperty = "kitAlignWatched";

class RealignFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            if (auto *widget = qobject_cast<QWidget *>(watched))
                realign(widget);
        // Returns false so that the event still reaches the container itself.
        return false;
    }
};

RealignFilter &filter()
{
    // One filter object serves every watched container and lives until the program ends.
    static RealignFilter instance;
    return instance;
}

void watch(QWidget *container)
{
    if (!container || container->property(watchedProperty).toBool())
        return;
    container->setProperty(watchedProperty, true);
    container->installEventFilter(&filter());
}

QMargins scaledMargins(QMargins margins)
{
    // Margins are stored in pixels, scaled once here, so realign uses them as they are.
    return {scaled(margins.left()), scaled(margins.top()), scaled(margins.right()), scaled(margins.bottom())};
}

void rememberAnchorBase(QWidget *control)
{
    // Without a parent there is no size to measure the distances against, so nothing is recorded.
    if (!control->parentWidget())
        return;
    control->setProperty(anchorBaseProperty, control->geometry());
    control->setProperty(anchorParentProperty, control->parentWidget()->size());
}

}  // namespace

void setBounds(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
    // Bounds set explicitly become the new anchor base; otherwise the next resize would move the
    // control relative to its old place.
    if (control->property(anchorsProperty).isValid())
        rememberAnchorBase(control);
    // An aligned control's new width or height counts in its pass, so its siblings are placed
    // again.
    if (control->parentWidget() && alignOf(control) != alNONE)
        realign(control->parentWidget());
}

void setClientSize(QWidget *control, int width, int height)
{
    control->resize(scaled(width), scaled(height));
}

void setAlign(QWidget *control, int align, QMargins margins)
{
    control->setProperty(alignProperty, align);
    control->setProperty(marginsProperty, QVariant::fromValue(scaledMargins(margins)));
    // The parent is watched before the first realign, so later resizes of the parent keep the
    // control placed.
    watch(control->parentWidget());
    if (control->parentWidget())
        realign(control->parentWidget());
}

int alignOf(const QWidget *control)
{
    return control->property(alignProperty).toInt();
}

void setAnchors(QWidget *control, int anchors)
{
    control->setProperty(anchorsProperty, anchors);
    rememberAnchorBase(control);
    watch(control->parentWidget());
}

void realign(QWidget *container)
{
    if (!container)
        return;
    // area is the still-free part of the container; each top, bottom, left or right child takes a
    // strip of it.
    QRect area = container->contentsRect();
    QList<QWidget *> children;
    for (QObject *object : container->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        // Hidden children and separate windows take no room.
        if (child && !child->isWindow() && !child->isHidden())
            children.append(child);
    }
    // Example: contentsRect 0,0 200x100, a top child of height 20 with no margins gets 0,0 200x20
    // and area's top becomes 20; a client child then fills 0,20 200x80.
    for (int pass : {alTOP, alBOTTOM, alLEFT, alRIGHT, alCLIENT}) {
        for (QWidget *child : children) {
            if (alignOf(child) != pass)
                continue;
            const QMargins m = child->property(marginsProperty).value<QMargins>();
            QRect bounds;
            switch (pass) {
            case alTOP:
                bounds = QRect(area.left() + m.left(), area.top() + m.top(), area.width() - m.left() - m.right(),
                               child->height());
                area.setTop(bounds.bottom() + 1 + m.bottom());
                break;
            case alBOTTOM:
                bounds = QRect(area.left() + m.left(), area.bottom() + 1 - m.bottom() - child->height(),
                               area.width() - m.left() - m.right(), child->height());
                area.setBottom(bounds.top() - 1 - m.top());
                break;
            case alLEFT:
                bounds = QRect(area.left() + m.left(), area.top() + m.top(), child->width(),
                               area.height() - m.top() - m.bottom());
                area.setLeft(bounds.right() + 1 + m.right());
                break;
            case alRIGHT:
                bounds = QRect(area.right() + 1 - m.right() - child->width(), area.top() + m.top(), child->width(),
                               area.height() - m.top() - m.bottom());
                area.setRight(bounds.left() - 1 - m.left());
                break;
            case alCLIENT:
                // Every client-aligned child gets the same remaining area, because area is not
                // reduced here.
                bounds = area.marginsRemoved(m);
                break;
            }
            // Margins or a crowded area can give negative sizes; they are clamped to 0.
            bounds.setWidth(std::max(0, bounds.width()));
            bounds.setHeight(std::max(0, bounds.height()));
            if (child->geometry() != bounds)
                child->setGeometry(bounds);
        }
    }
    // Anchored controls keep their distances to the anchored sides; a control anchored to
    // neither side of a direction keeps its centre in proportion.
    const QSize parentSize = container->size();
    for (QWidget *child : children) {
        const QVariant anchorsValue = child->property(anchorsProperty);
        // An aligned control ignores its anchors.
        if (!anchorsValue.isValid() || alignOf(child) != alNONE)
            continue;
        const int anchors = anchorsValue.toInt();
        const QRect base = child->property(anchorBaseProperty).toRect();
        const QSize baseParent = child->property(anchorParentProperty).toSize();
        // No recorded parent size, or an empty one, leaves the control where it is.
        if (baseParent.isEmpty())
            continue;
        auto place = [](int start, int length, int baseLength, int newLength, bool first, bool second,
                        int &outStart, int &outLength) {
            // endGap is the distance from the control's far edge to the parent's far edge at
            // anchor time.
            const int endGap = baseLength - (start + length);
            outLength = length;
            if (first && second) {
                outStart = start;
                // Anchored to both sides, the control stretches; e.g. start 10, length 50 and base
                // 200 give endGap 140, so a parent of 300 gives length 300 - 10 - 140 = 150.
                outLength = std::max(0, newLength - start - endGap);
            } else if (second) {
                // Anchored only to the far side, the control moves and keeps its gap.
                outStart = newLength - endGap - length;
            } else if (first) {
                outStart = start;
            } else {
                // Keeps the centre in proportion; e.g. start 10, length 50, base 200, new 400: (10
                // + 25) * 400 / 200 - 25 = 45.
                outStart = baseLength ? (start + length / 2) * newLength / baseLength - length / 2 : start;
            }
        };
        int x, w, y, h;
        place(base.x(), base.width(), baseParent.width(), parentSize.width(), anchors & akLEFT, anchors & akRIGHT,
              x, w);
        place(base.y(), base.height(), baseParent.height(), parentSize.height(), anchors & akTOP,
              anchors & akBOTTOM, y, h);
        const QRect bounds(x, y, w, h);
        if (child->geometry() != bounds)
            child->setGeometry(bounds);
    }
}
