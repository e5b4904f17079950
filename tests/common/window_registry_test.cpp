#include "common/window_registry.h"
#include "support/stub_windows.h"

#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

using namespace kestal;

namespace {

// Windows of the program are classes of their own; a few stand-ins by name.
#define KESTAL_TEST_WINDOW(Class, name)                  \
    class Class : public QWidget {                       \
        Q_OBJECT                                         \
      public:                                            \
        Class() { setObjectName(QStringLiteral(name)); } \
    };
KESTAL_TEST_WINDOW(LoadDataStub, "LoadData")
KESTAL_TEST_WINDOW(SaveDataStub, "SaveData")
KESTAL_TEST_WINDOW(MainStub, "KIVO")
KESTAL_TEST_WINDOW(ToolsStub, "Tools")
KESTAL_TEST_WINDOW(ChannelStub, "Channel")
KESTAL_TEST_WINDOW(OptionsStub, "Options")
// The kept names are compared in exact case.
KESTAL_TEST_WINDOW(LowerCaseMainStub, "kivo")
#undef KESTAL_TEST_WINDOW

class RefusingStub : public QWidget {
    Q_OBJECT
  public:
    RefusingStub() { setObjectName(QStringLiteral("Refusing")); }

  protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST(UnloadSecondaryForms, KeepsTheFileWindowsTheMainWindowAndTheLinkWindow) {
    WindowRegistry::instance<LoadDataStub>();
    WindowRegistry::instance<SaveDataStub>();
    WindowRegistry::instance<MainStub>()->show();
    WindowRegistry::instance<ToolsStub>();
    QPointer<QWidget> channel = WindowRegistry::instance<ChannelStub>();
    channel->show();
    WindowRegistry::instance<OptionsStub>();
    WindowRegistry::instance<LowerCaseMainStub>();
    WindowRegistry::instance<RefusingStub>();

    unloadSecondaryForms();

    EXPECT_EQ(test::loadedWindowNames(), (QStringList{"KIVO", "LoadData", "Refusing", "SaveData", "Tools"}));
    EXPECT_FALSE(channel->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(channel.isNull());
    // A window unloaded is created afresh on its next use.
    EXPECT_NE(WindowRegistry::instance<ChannelStub>(), nullptr);

    for (QWidget* window : WindowRegistry::loadedWindows())
        delete window;
}

// The program's end deletes what is still loaded, even a window that refuses to close, and a window
// unloaded just before (its deletion was only posted).
TEST(WindowRegistryEnd, DestroyAllDeletesEveryLoadedWindowAndThoseAwaitingDeletion) {
    QPointer<QWidget> main = WindowRegistry::instance<MainStub>();
    QPointer<QWidget> refusing = WindowRegistry::instance<RefusingStub>();
    QPointer<QWidget> channel = WindowRegistry::instance<ChannelStub>();
    // Owned by another loaded window, as a window may be: deleted once, with its owner.
    QPointer<QWidget> options = WindowRegistry::instance<OptionsStub>();
    options->setParent(main.data());
    ASSERT_TRUE(WindowRegistry::unload(channel));
    ASSERT_FALSE(channel.isNull());

    WindowRegistry::destroyAll();

    EXPECT_TRUE(main.isNull());
    EXPECT_TRUE(refusing.isNull());
    EXPECT_TRUE(channel.isNull());
    EXPECT_TRUE(options.isNull());
    EXPECT_TRUE(WindowRegistry::loadedWindows().isEmpty());
}

}  // namespace

#include "window_registry_test.moc"
