#pragma once
// Answers the program's message boxes in tests and records what was shown; or records them and shows
// the program's own boxes, which the test answers as a user does.
#include "common/message_box.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace kestal::test {

class RecordingMessageBoxes final : public MessageBoxService {
  public:
    // Installs itself; the destructor restores the default service.
    RecordingMessageBoxes();
    ~RecordingMessageBoxes() override;

    MessageAnswer show(const MessageRequest& request) override;
    // A notice is recorded as shown; it takes none of the answers, as nobody waits for it.
    void notice(const MessageRequest& request) override;

    // Answers given in order; when they run out, each box gets its first button.
    QList<MessageAnswer> answers;
    // Runs while a box is "up", as a user would act then (other events may run meanwhile too).
    std::function<void(const MessageRequest&)> onShow;
    // The program's own boxes (common/widget_message_boxes.h) from now on: modal windows that take
    // the user's clicks and keys; `answers` are not used. `onShow` runs in the box's own event loop,
    // once the box is up.
    bool realBoxes = false;

    const QList<MessageRequest>& shown() const { return shown_; }
    // When each box of shown() came up, on the program's clock.
    const QList<qint64>& shownAtMs() const { return shownAtMs_; }
    // How many of the boxes shown so far the program waited on (notices excluded): a box that waits
    // takes the user's input, so a click made while it is up reaches no other window.
    int boxesWaitedOn() const { return waitedOn_; }
    QStringList texts() const;
    void clear() {
        shown_.clear();
        shownAtMs_.clear();
    }
    // What a user's action brings up: forgets what was shown before, answers the boxes `act` shows with
    // `given` in order and returns their texts.
    QStringList textsOf(const std::function<void()>& act, const QList<MessageAnswer>& given = {});

  private:
    void record(const MessageRequest& request);

    QList<MessageRequest> shown_;
    QList<qint64> shownAtMs_;
    int waitedOn_ = 0;
};

}  // namespace kestal::test
