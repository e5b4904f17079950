/*
 * Lets the user move desk elements by dragging them with Ctrl and the left button, writing each
 * new place to the reception settings as it changes. An event filter on every added source widget
 * turns press, move and release into one drag; mouse events outside a drag go on to the widget.
 * The drag flag and grab point are shared by all elements.
 */
#include "desk_arranger.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "common/twips.h"
#include "desk_arranging.h"
#include "desk_layout.h"
#include "reception_settings.h"

#include <QMouseEvent>
#include <QWidget>

namespace kestal {

namespace {

// The source that gets the mouse may be a child of the element that moves; mapTo needs the element
// to be its ancestor.
QPoint pointIn(const QWidget* element, QWidget* source, const QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    return source == element ? at : source->mapTo(element, at);
}

}  // namespace

DeskArranger::DeskArranger(QWidget* panel, std::function<ReceptionSettings&()> settings, QObject* parent)
    : QObject(parent), panel_(panel), settings_(std::move(settings)) {}

void DeskArranger::add(const Element& element, QWidget* source) {
    elements_.insert(source, element);
    source->installEventFilter(this);
}

bool DeskArranger::eventFilter(QObject* watched, QEvent* event) {
    const auto found = elements_.constFind(watched);
    if (found == elements_.constEnd())
        return false;
    auto* source = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return press(*found, source, static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            if (!dragActive_)
                return false;
            move(*found, source, static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            // The press was swallowed with the refusal, so its release is swallowed too and the
            // widget sees neither half of the click.
            if (refusedSource_ == watched) {
                refusedSource_ = nullptr;
                return true;
            }
            if (!dragActive_)
                return false;
            dragActive_ = false;
            if (found->dragEnded)
                found->dragEnded();
            return true;
        default:
            return false;
    }
}

bool DeskArranger::press(const Element& element, QWidget* source, QMouseEvent* event) {
    // Ctrl must be the only modifier and left the only button held: Ctrl+Shift, for one, leaves
    // the press to the widget.
    const bool arranging = event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton &&
                           event->modifiers() == Qt::ControlModifier && settings_().dragArrangingEnabled();
    if (!arranging)
        return false;
    const bool slider = element.kind != Kind::Plain;
    if (element.kind == Kind::ChannelSlider || (slider && dragActive_)) {
        // Noted before the message is shown, so a release that arrives while it is up is already
        // recognised.
        refusedSource_ = source;
        showMessage(QStringLiteral("Move the top slider"), MessageButtons::Ok, MessageIcon::Information);
        return true;
    }
    if (element.dragStarted)
        element.dragStarted();
    dragActive_ = true;
    // The grab point is in the element's own coordinates and stays fixed for the whole drag.
    dragStart_ = pointIn(element.widget, source, event);
    return true;
}

void DeskArranger::move(const Element& element, QWidget* source, QMouseEvent* event) {
    if (element.kind == Kind::ChannelSlider)
        return;
    QWidget* widget = element.widget;
    const QPoint at = pointIn(widget, source, event);
    // Each axis is settled by itself: without a new left edge the top can still change, and only a
    // changed axis is written.
    if (const auto left =
            draggedEdge(widget->x(), at.x(), dragStart_.x(), widget->width(), panel_->width())) {
        widget->move(*left, widget->y());
        writePlace(widget, true);
    }
    if (const auto top =
            draggedEdge(widget->y(), at.y(), dragStart_.y(), widget->height(), panel_->height())) {
        widget->move(widget->x(), *top);
        writePlace(widget, false);
    }
    if (element.kind == Kind::MasterSlider)
        stackChannelSliders(widget);
}

void DeskArranger::stackChannelSliders(const QWidget* master) {
    // Slider k sits k pitches below the master, the first at index 0 one pitch down. Multiplying
    // before converting to pixels keeps rounding from adding up.
    for (int k = 1; k <= channelSliders_.size(); ++k)
        channelSliders_[k - 1]->move(master->x(), master->y() + twipsToPixels(kDeskSliderPitchTwips * k));
}

void DeskArranger::writePlace(const QWidget* element, bool left) {
    const std::optional<ArrangingFields> fields = arrangingFields(element->objectName());
    // An element whose object name has no arranging fields still moves, but its place is not
    // stored.
    if (!fields)
        return;
    const int pixels = left ? element->x() : element->y();
    settings_().setText(left ? fields->left : fields->top, plainNumber(qint64(pixelsToTwips(pixels))));
}

}  // namespace kestal
