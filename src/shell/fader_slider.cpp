/*
 * Passes each event to QSlider first and then calls the matching callback, if one is set, so the
 * callback sees the slider as the event left it.
 */
#include "fader_slider.h"

#include <QMouseEvent>

namespace kestal {

void FaderSlider::mousePressEvent(QMouseEvent* event) {
    QSlider::mousePressEvent(event);
    if (mouseDown)
        mouseDown(event->modifiers());
}

void FaderSlider::mouseReleaseEvent(QMouseEvent* event) {
    // The value the release leaves counts.
    QSlider::mouseReleaseEvent(event);
    if (mouseUp)
        mouseUp(event->modifiers());
}

void FaderSlider::focusInEvent(QFocusEvent* event) {
    QSlider::focusInEvent(event);
    if (gotFocus)
        gotFocus();
}

}  // namespace kestal
