/*
 * Checks which help page is opened for a topic number, for the Help menu and for F1 on a control.
 * A replacement opener notes each address instead of starting a browser, and lastPage turns the
 * latest one into a path the tests can compare. The pages themselves are read from the help folder
 * of the build, so a topic without its page or anchor fails here. The opener and the help file
 * path are global, and the fixture sets them before each test and clears them after it.
 */
#include "common/help.h"
#include "common/program_state.h"
#include "common/settings.h"
#include "support/recording_message_boxes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kestal;

namespace {

// Help pages are recorded instead of opened; the help file is the one the build puts next to the
// program.
class HelpTest : public ::testing::Test {
  protected:
    HelpTest() {
        gHelpFilePath = QDir(QStringLiteral(KESTAL_HELP_FOLDER)).filePath(QStringLiteral("index.html"));
        setHelpOpener([this](const QUrl& page) {
            opened.append(page);
            return true;
        });
    }
    ~HelpTest() override {
        // The opener holds a pointer to this fixture, so it has to go before the fixture does.
        setHelpOpener({});
        gHelpFilePath.clear();
    }
    // The last page opened, relative to the help folder, with its anchor.
    QString lastPage() const {
        if (opened.isEmpty())
            return {};
        const QUrl& url = opened.last();
        const QString file = QDir(helpFolder()).relativeFilePath(url.toLocalFile());
        return url.hasFragment() ? file + QLatin1Char('#') + url.fragment() : file;
    }

    QList<QUrl> opened;
};

TEST_F(HelpTest, EveryTopicHasItsPageAndAnchor) {
    const QList<int> ids = helpContextIds();
    // These numbers must exist; the loop below then checks each number the program knows, these or
    // others.
    for (int id :
         {1000, 1020, 1030, 1040, 1050, 1060, 2000, 2010, 2020, 2030, 2040, 2050, 2060, 2070, 2100, 2110,
          2120, 2200, 4000, 4015, 4040, 4050, 4060, 4070, 4080, 4090, 5000, 5010, 5020, 5030, 5040, 9999})
        EXPECT_TRUE(ids.contains(id)) << id;
    for (int id : ids) {
        const QUrl url = helpUrl(id, helpFolder());
        QFile page(url.toLocalFile());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << id << " " << url.toLocalFile().toStdString();
        if (url.hasFragment()) {
            // Looks for the anchor as an id in double quotes, so a page has to write it just so.
            const QByteArray anchor = "id=\"" + url.fragment().toUtf8() + '"';
            EXPECT_TRUE(page.readAll().contains(anchor)) << id;
        }
    }
    EXPECT_EQ(helpPage(kHelpContents), QStringLiteral("index.html"));
    EXPECT_EQ(helpPage(kHelpOnHelp), QStringLiteral("help_on_help.html"));
    EXPECT_EQ(helpPage(0), QStringLiteral("index.html"));
    // A number without a page of its own, such as 1234, falls back to the contents.
    EXPECT_EQ(helpPage(1234), QStringLiteral("index.html"));
}

TEST_F(HelpTest, TheHelpMenuOpensContentsAndHelpOnHelp) {
    EXPECT_TRUE(showHelp(kHelpContents));
    EXPECT_EQ(lastPage(), QStringLiteral("index.html"));
    EXPECT_TRUE(showHelp(kHelpOnHelp));
    EXPECT_EQ(lastPage(), QStringLiteral("help_on_help.html"));
    EXPECT_EQ(opened.size(), 2);
    // showHelp passes the opener's refusal on to its caller.
    setHelpOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(showHelp(kHelpContents));
}

TEST_F(HelpTest, AHelpPageThatCannotBeOpenedIsNamedSoItCanBeOpenedByHand) {
    QTemporaryDir emptyFolder;
    const QString installed = QDir(QStringLiteral(KESTAL_HELP_FOLDER)).filePath(QStringLiteral("index.html"));
    // The folder is new and empty, so this path names a page that is not there.
    const QString missing = QDir(emptyFolder.path()).filePath(QStringLiteral("index.html"));
    struct Case {
        const char* name;
        QString helpFile;
        bool withBrowser;  // false: the desktop cannot open pages
        QString message;
    };
    const Case cases[] = {
        {"pages not installed", missing, true,
         QStringLiteral("The help page '%1' cannot be found.").arg(missing)},
        {"no browser", installed, false,
         QStringLiteral("The help page '%1' could not be opened. Please open it in a web browser.")
             .arg(installed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that one message is expected and not the sum.
        test::RecordingMessageBoxes messages;
        gHelpFilePath = c.helpFile;
        if (!c.withBrowser)
            setHelpOpener([](const QUrl&) { return false; });
        else
            setHelpOpener({});  // the desktop's own: never reached for a page that is not there
        EXPECT_FALSE(showHelp(kHelpContents));
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.shown()[0].text, c.message);
        EXPECT_EQ(messages.shown()[0].title, QStringLiteral("Help"));
        EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Exclamation);
    }
}

TEST_F(HelpTest, BeforeStartUpTheHelpIsInTheProgramFolder) {
    // The fixture has set the path already, so it is emptied again.
    gHelpFilePath.clear();
    EXPECT_EQ(helpFolder(), programPath(QStringLiteral("help")));
}

TEST_F(HelpTest, F1OpensTheTopicOfTheFocusedControl) {
    QWidget window;
    window.setObjectName(QStringLiteral("Channel"));
    auto* address = new QWidget(&window);
    // Set on the container alone: the box inside it has to find this number through its parent.
    setHelpContext(address, 1020);
    auto* house = new QLineEdit(address);
    auto* store = new QPushButton(&window);
    setHelpContext(store, 2110);
    auto* plain = new QLineEdit(&window);
    installHelpKey(&window);

    const std::pair<QWidget*, const char*> cases[] = {
        {store, "room_editor.html#scenes"},
        {house, "main_window.html#address"},  // none of its own: its container's
        {plain, "index.html"},                // none anywhere: the contents
    };
    for (const auto& [control, page] : cases) {
        // The key goes straight to the control, so the window need not be shown or have the focus.
        QTest::keyClick(control, Qt::Key_F1);
        EXPECT_EQ(lastPage(), QString::fromLatin1(page));
    }
    // One page for each key press, and none of them typed into the box.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_TRUE(house->text().isEmpty());

    // Now the search from plain ends at the window and no longer at the contents, while store
    // keeps its own topic.
    setHelpContext(&window, 2000);
    QTest::keyClick(plain, Qt::Key_F1);
    EXPECT_EQ(lastPage(), QStringLiteral("room_editor.html"));
    EXPECT_TRUE(showContextHelp(store));
    EXPECT_EQ(lastPage(), QStringLiteral("room_editor.html#scenes"));
}

TEST_F(HelpTest, F1DoesNothingInAWindowWithoutTheHelpKey) {
    QWidget window;
    auto* box = new QLineEdit(&window);
    setHelpContext(box, 1020);
    QTest::keyClick(box, Qt::Key_F1);
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
