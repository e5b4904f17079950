// Every owner of a transfer's guard that the windows' uploads run under, cut short (gTransferOk cleared,
// as the progress dialog's Cancel does): its end, which each caller takes where its run finishes, gives
// the windows back and then shows what the device holds; left by an exception before that end, it gives
// the windows back all the same, runs no message box while the stack unwinds, and a debug line names
// the notice that was not shown.
#include "bridge/bridge_name_upload.h"
#include "bridge/bridge_upload_progress.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "link/interface_address.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/transfer_guard.h"
#include "link/uploading_dialog.h"
#include "link/uploading_session.h"
#include "remote/remote_transfer.h"
#include "remote/uploading_remote_progress.h"
#include "support/captured_messages.h"
#include "support/link_test_environment.h"
#include "time_clock/clock_transfer.h"
#include "time_clock/uploading_progress.h"

#include <gtest/gtest.h>
#include <QWidget>
#include <functional>
#include <stdexcept>

using namespace kestal;

namespace {

using During = std::function<void()>;

const QString kCaption = QStringLiteral("Uploading Test Data");

struct OwnerCase {
    const char* name;
    QString notice;
    // Runs `during` inside a transfer started for `caller`, then ends the transfer as its callers do.
    void (*run)(QWidget* caller, const During& during);
};

void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.name;
}

void moduleUpload(QWidget* caller, const During& during) {
    ModuleUpload upload({caller}, u"the test data", kCaption, 5);
    during();
    upload.end();
}

void uploadingSession(QWidget* caller, const During& during) {
    UploadingSession session(caller, partialUploadNotice(u"device", u"the test data"));
    session.begin(kCaption, 5);
    during();
    session.end();
}

void clockTransferRun(QWidget* caller, const During& during) {
    UploadingProgress progress(caller, clockCutNotice(u"the events"));
    ClockTransferRun run(progress, kCaption, 5);
    during();
    run.finish();
}

void remoteTransferRun(QWidget* caller, const During& during) {
    UploadingRemoteProgress progress(caller);
    RemoteTransferRun run(progress, kCaption, 5);
    run.setCutNotice(partialUploadNotice(u"remote", u"the logo"));
    during();
    run.finish();
}

// The names upload's progress in the dialog, with `during` at the upload's second step (the room
// table's), before anything goes to the bridge.
class ProgressWithStep final : public NameUploadProgress {
  public:
    ProgressWithStep(QWidget* caller, const During& during)
        : shown_(caller, partialUploadNotice(u"bridge", u"the names")), during_(during) {}

    void begin(const QString& caption, int maximum) override { shown_.begin(caption, maximum); }
    void setStep(const QString& text) override {
        shown_.setStep(text);
        if (++steps_ == 2)
            during_();
    }
    void setValue(int value) override { shown_.setValue(value); }
    void end() override { shown_.end(); }
    void abandon() override { shown_.abandon(); }

  private:
    UploadingDialogProgress shown_;
    const During& during_;
    int steps_ = 0;
};

void bridgeNameUpload(QWidget* caller, const During& during) {
    BridgeNameTables tables;
    tables.rooms.append(BridgeNameEntry{});
    ProgressWithStep progress(caller, during);
    uploadBridgeNames(tables, 0, progress);
}

class TransferUnwindingTest : public ::testing::TestWithParam<OwnerCase> {
  protected:
    TransferUnwindingTest() {
        linkHooks().setMainWindowEnabled = [this](bool enabled) { mainWindowEnabled.append(enabled); };
        caller.show();
    }
    ~TransferUnwindingTest() override {
        linkHooks().setMainWindowEnabled = nullptr;
        if (QWidget* dialog = WindowRegistry::loaded<UploadingDialog>())
            WindowRegistry::unload(dialog);
    }

    static bool dialogShown() {
        const UploadingDialog* dialog = WindowRegistry::loaded<UploadingDialog>();
        return dialog && dialog->isVisible();
    }
    // Nothing of the transfer is left: the windows are back and nothing counts as running.
    void expectAllGivenBack() {
        EXPECT_FALSE(dialogShown());
        EXPECT_TRUE(caller.isEnabled());
        EXPECT_EQ(mainWindowEnabled.value(mainWindowEnabled.size() - 1), true);
        EXPECT_FALSE(TransferGuard::isRunning());
        EXPECT_FALSE(TransferActivity::isRunning());
        EXPECT_FALSE(ModuleUpload::isRunning());
    }

    test::LinkTestEnvironment env;
    QWidget caller;
    QList<bool> mainWindowEnabled;
};

TEST_P(TransferUnwindingTest, ItsEndGivesTheWindowsBackThenSaysWhatTheDeviceHolds) {
    const OwnerCase& c = GetParam();
    bool givenBackAtTheNotice = false;
    env.messages.onShow = [&](const MessageRequest&) {
        givenBackAtTheNotice = !dialogShown() && caller.isEnabled();
    };
    bool ran = false;
    c.run(&caller, [&] {
        ran = true;
        EXPECT_TRUE(dialogShown());
        EXPECT_FALSE(caller.isEnabled());
        // Part of it went out before it failed.
        noteRawBytesWritten();
        gTransferOk = false;
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(env.messages.texts(), QStringList{c.notice});
    EXPECT_EQ(env.messages.shown().value(0).title, kIncompleteUploadTitle);
    EXPECT_TRUE(givenBackAtTheNotice);
    expectAllGivenBack();
}

TEST_P(TransferUnwindingTest, LeftByAnExceptionItGivesTheWindowsBackShowsNothingAndSaysSo) {
    const OwnerCase& c = GetParam();
    const test::CapturedMessages debug(QtDebugMsg);
    EXPECT_THROW(c.run(&caller,
                       [] {
                           gTransferOk = false;
                           throw std::runtime_error("a fault in the middle of the transfer");
                       }),
                 std::runtime_error);
    EXPECT_EQ(env.messages.texts(), QStringList()) << "no message box while the stack unwinds";
    expectAllGivenBack();
    ASSERT_EQ(debug.lines().size(), 1) << debug.lines().join(u'\n').toStdString();
    EXPECT_TRUE(debug.lines()[0].contains(QStringLiteral("left without end()")))
        << debug.lines()[0].toStdString();
    EXPECT_TRUE(debug.lines()[0].contains(c.notice)) << "names the notice it did not show";
}

INSTANTIATE_TEST_SUITE_P(
    EveryOwner, TransferUnwindingTest,
    ::testing::Values(
        OwnerCase{"ModuleUpload", partialUploadNotice(u"module", u"the test data"), moduleUpload},
        OwnerCase{"UploadingSession", partialUploadNotice(u"device", u"the test data"), uploadingSession},
        OwnerCase{"ClockTransferRun", partialUploadNotice(u"time clock", u"the events"), clockTransferRun},
        OwnerCase{"RemoteTransferRun", partialUploadNotice(u"remote", u"the logo"), remoteTransferRun},
        OwnerCase{"BridgeNameUpload", partialUploadNotice(u"bridge", u"the names"), bridgeNameUpload}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

}  // namespace
