#pragma once
// A device that falls silent in the middle of a transfer, and the user who presses Cancel a while later:
// the progress dialog's Cancel clicked as a user does (its question answered by the test's recorded
// message boxes, whose first button is Yes). It notes when Cancel was pressed and what the device had
// received by then, so a test can tell how long the transfer took to end and whether anything more went
// out on the wire after it.
#include "common/clock.h"
#include "common/window_registry.h"
#include "link/uploading_dialog.h"
#include "sim_installation.h"

#include <gtest/gtest.h>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

namespace kestal::test {

class SilenceThenCancel {
  public:
    // The device stops answering at the first line that `fallsSilentAt` accepts (that line gets no answer
    // either), and Cancel is pressed `cancelAfterMs` later on the program's clock (never when it is
    // negative: a device that just falls silent). With `silentLines`, only the lines that start with it
    // go unanswered from then on.
    SilenceThenCancel(sim::SimInstallation& sim, std::function<bool(const QString& line)> fallsSilentAt,
                      qint64 cancelAfterMs, const QString& silentLines = QString())
        : state_(std::make_shared<State>()) {
        state_->sim = &sim;
        sim.addCommandHandler([state = state_, fallsSilentAt = std::move(fallsSilentAt), cancelAfterMs,
                               silentLines](const QString& line) -> std::optional<QString> {
            if (state->silentAtMs >= 0 || !state->sim || !fallsSilentAt(line))
                return std::nullopt;
            state->silentAtMs = kestal::clock().nowMs();
            state->sim->setFault(sim::Fault::Silence, 0, -1, silentLines);
            if (cancelAfterMs >= 0)
                kestal::clock().callAt(state->silentAtMs + cancelAfterMs, &state->context,
                                       [state] { press(*state); });
            return std::nullopt;
        });
    }
    ~SilenceThenCancel() { state_->sim = nullptr; }
    SilenceThenCancel(const SilenceThenCancel&) = delete;
    SilenceThenCancel& operator=(const SilenceThenCancel&) = delete;

    bool fellSilent() const { return state_->silentAtMs >= 0; }
    qint64 silentAtMs() const { return state_->silentAtMs; }
    bool pressed() const { return state_->pressedAtMs >= 0; }
    // The program's time from the press until now.
    qint64 msSincePress() const { return kestal::clock().nowMs() - state_->pressedAtMs; }
    // Whether Cancel was pressed and the transfer has ended (it is now) within `ms` of it. The time is
    // recorded as a property of the test, under `what`.
    ::testing::AssertionResult endedWithin(qint64 ms, const std::string& what = "msFromCancelToEnd") const {
        if (!pressed())
            return ::testing::AssertionFailure() << "Cancel was not pressed";
        ::testing::Test::RecordProperty(what, std::to_string(msSincePress()));
        if (msSincePress() > ms)
            return ::testing::AssertionFailure()
                   << "the transfer ended " << msSincePress() << " ms after Cancel";
        return ::testing::AssertionSuccess();
    }
    // The command lines the device received after the press.
    QStringList linesSincePress() const { return state_->sim->receivedLines().mid(state_->linesAtPress); }

  private:
    struct State {
        sim::SimInstallation* sim = nullptr;
        QObject context;
        qint64 silentAtMs = -1;
        qint64 pressedAtMs = -1;
        qsizetype linesAtPress = 0;
    };

    static void press(State& state) {
        auto* dialog = WindowRegistry::loaded<UploadingDialog>();
        if (!state.sim || !dialog || !dialog->isVisible())
            return;
        state.pressedAtMs = kestal::clock().nowMs();
        state.linesAtPress = state.sim->receivedLines().size();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    }

    std::shared_ptr<State> state_;
};

}  // namespace kestal::test
