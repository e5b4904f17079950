// The shape every module upload shares: the shared progress dialog with the upload's caption and bar,
// gTransferOk set, the callers and the main window disabled for the run and enabled again however it
// ends, one upload at a time.
#include "link/module_upload.h"
#include "common/window_registry.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/uploading_dialog.h"
#include "support/link_test_environment.h"

#include <gtest/gtest.h>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

using namespace kestal;

namespace {

class ModuleUploadTest : public ::testing::Test {
  protected:
    // Records each call that enables or disables the main window, in order, so a test can tell a
    // missing call from a doubled one.
    ModuleUploadTest() {
        linkHooks().setMainWindowEnabled = [this](bool enabled) { mainWindowEnabled.append(enabled); };
    }
    // The hook captures this fixture, and the dialog stays loaded in the registry after a run, so
    // both are cleared before the members go and the next test starts.
    ~ModuleUploadTest() override {
        linkHooks().setMainWindowEnabled = nullptr;
        if (QWidget* dialog = WindowRegistry::loaded<UploadingDialog>())
            WindowRegistry::unload(dialog);
    }
    static UploadingDialog* dialog() { return WindowRegistry::loaded<UploadingDialog>(); }

    test::LinkTestEnvironment env;
    QList<bool> mainWindowEnabled;
};

TEST_F(ModuleUploadTest, ShowsTheDialogAndDisablesTheWindowsForTheRun) {
    QWidget caller;
    // Starts false so that the check below proves the upload itself sets it.
    gTransferOk = false;
    {
        // 5 is the bar's maximum and 1 its starting value.
        ModuleUpload upload({&caller}, u"the fade rates", QStringLiteral("Uploading Fade Rates"), 5, 1);
        ASSERT_TRUE(upload.started());
        EXPECT_TRUE(ModuleUpload::isRunning());
        EXPECT_TRUE(gTransferOk);
        EXPECT_TRUE(dialog()->isVisible());
        EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Uploading Fade Rates"));
        EXPECT_EQ(dialog()->progressBar()->maximum(), 5);
        EXPECT_EQ(dialog()->progressBar()->value(), 1);
        EXPECT_FALSE(caller.isEnabled());
        EXPECT_EQ(mainWindowEnabled, QList<bool>{false});
        upload.setValue(3);
        upload.setCaption(QStringLiteral("Step"));
        EXPECT_EQ(dialog()->progressBar()->value(), 3);
        EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Step"));
        // The upload object is destroyed right after this, and the list below still holds a single
        // true: the destructor does not enable the windows a second time.
        upload.end();
    }
    EXPECT_FALSE(ModuleUpload::isRunning());
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
}

TEST_F(ModuleUploadTest, ASecondUploadMeanwhileIsRefusedAndLeavesTheFirstAlone) {
    QWidget first;
    QWidget second;
    ModuleUpload upload({&first}, u"the room data", QStringLiteral("Uploading Room Data"), 121);
    {
        // A refused upload must not undo on destruction what it never did: after this block the
        // first upload still runs, with its caption kept and its caller disabled.
        ModuleUpload nested({&second}, u"the ignore options", QStringLiteral("Uploading Ignore Data"), 15);
        EXPECT_FALSE(nested.started());
        EXPECT_TRUE(second.isEnabled());
    }
    EXPECT_TRUE(ModuleUpload::isRunning());
    EXPECT_FALSE(first.isEnabled());
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("Uploading Room Data"));
    EXPECT_EQ(mainWindowEnabled, QList<bool>{false});
    upload.end();
    // A second end() adds no further true to the list.
    upload.end();
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(ModuleUpload::isRunning());
}

TEST_F(ModuleUploadTest, ACallerUnloadedDuringTheRunIsLeftOut) {
    QWidget stays;
    QPointer<QWidget> goes = new QWidget;
    {
        ModuleUpload upload({&stays, goes.data()}, u"the ignore options",
                            QStringLiteral("Uploading Ignore Data"), 15);
        // The upload was given this widget as one of its callers. Its end() has to leave the
        // deleted one out and still enable the one that stays.
        delete goes;
        // The progress dialog belongs to no caller: it stays up for the rest of the run.
        ASSERT_NE(dialog(), nullptr);
        EXPECT_TRUE(dialog()->isVisible());
        upload.end();
    }
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(stays.isEnabled());
    EXPECT_EQ(mainWindowEnabled, (QList<bool>{false, true}));
}

}  // namespace
