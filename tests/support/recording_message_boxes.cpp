/*
 * Stands in for the message box service while it lives, recording each request with its time from
 * the program's clock. show() then answers from the queue, or passes the request to real widgets
 * when realBoxes is set.
 */
#include "recording_message_boxes.h"

#include "common/clock.h"
#include "common/widget_message_boxes.h"

#include <QCoreApplication>
#include <QTimer>

namespace kestal::test {

RecordingMessageBoxes::RecordingMessageBoxes() {
    setMessageBoxService(this);
}

RecordingMessageBoxes::~RecordingMessageBoxes() {
    setMessageBoxService(nullptr);
}

void RecordingMessageBoxes::record(const MessageRequest& request) {
    shown_.append(request);
    shownAtMs_.append(clock().nowMs());
}

MessageAnswer RecordingMessageBoxes::show(const MessageRequest& request) {
    record(request);
    // Counts only boxes that need an answer; notice() leaves it alone.
    ++waitedOn_;
    if (realBoxes) {
        // Queued beforehand, since show() below returns only with the answer.
        if (onShow)
            QTimer::singleShot(0, QCoreApplication::instance(), [this, request] {
                if (onShow)
                    onShow(request);
            });
        return WidgetMessageBoxes().show(request);
    }
    if (onShow)
        onShow(request);
    // With one queued answer and two boxes, the second gets its own first button.
    if (!answers.isEmpty())
        return answers.takeFirst();
    return firstButtonOf(request.buttons);
}

QStringList RecordingMessageBoxes::textsOf(const std::function<void()>& act,
                                           const QList<MessageAnswer>& given) {
    clear();
    // Set after clear(), so act() starts with exactly these answers.
    answers = given;
    act();
    return texts();
}

QStringList RecordingMessageBoxes::texts() const {
    QStringList result;
    for (const MessageRequest& r : shown_)
        result.append(r.text);
    return result;
}

void RecordingMessageBoxes::notice(const MessageRequest& request) {
    record(request);
    if (realBoxes)
        WidgetMessageBoxes().notice(request);
}

}  // namespace kestal::test
