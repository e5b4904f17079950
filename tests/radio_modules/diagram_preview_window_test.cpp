// The diagrams' preview window "frmKivDiagramOut" on the default project: one tab and one page picture
// per page, tab clicks, a second preview that keeps only its own pages, and printing with the house
// number of the main window to the PDF printer the user chose.
#include "radio_modules_fixture.h"

#include "../database/database_test_support.h"
#include "common/wait.h"
#include "common/wall_clock.h"
#include "common/window_registry.h"
#include "diagram_preview_window.h"
#include "kiv_diagram.h"
#include "shell/control_panel.h"
#include "support/answered_printer_dialogs.h"
#include "support/clipped_text.h"
#include "support/progress_watch.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kestal;
using radio::DiagramPreviewWindow;
using radio::frmKivDiagram;

namespace {

class DiagramPreviewTest : public test::RadioModulesFixture {
  protected:
    DiagramPreviewTest() { frmKivDiagram::instance().reset(); }
    ~DiagramPreviewTest() override { frmKivDiagram::instance().reset(); }

    void SetUp() override {
        loadProgram();
        radio::installDiagramPreview();
    }
    // Replaces the receiver map by `receivers` receivers, each with one box channel mapped.
    void mapReceivers(int receivers) {
        QString script = QStringLiteral("DELETE FROM MapData;\n");
        for (int r = 0; r < receivers; ++r)
            script += QStringLiteral(
                          "INSERT INTO MapData (ReceiverRoom, ReceiverChannel, Active, Room, Channel, "
                          "BoxAddress, BoxChannel) VALUES (%1, 1, 1, 1, %2, 0, 1);\n")
                          .arg(200 - r)
                          .arg(r + 1);
        test::runSqliteScript(defaultDatabase(), script);
    }
    static DiagramPreviewWindow* window() { return WindowRegistry::loaded<DiagramPreviewWindow>(); }
    static QTabBar* tabs() { return window()->findChild<QTabBar*>(QStringLiteral("TabStrip1")); }
    static QStringList tabTexts() {
        QStringList texts;
        for (int tab = 0; tab < tabs()->count(); ++tab)
            texts << tabs()->tabText(tab);
        return texts;
    }
    static QList<QLabel*> pictures() {
        QList<QLabel*> found;
        while (auto* picture = window()->findChild<QLabel*>(QStringLiteral("Picture1_%1").arg(found.size())))
            found << picture;
        return found;
    }
    // The picture in front of the window's other pictures.
    static QString frontPicture() {
        QString front;
        for (QObject* child : window()->children())
            if (child->objectName().startsWith("Picture1_") && static_cast<QWidget*>(child)->isVisible())
                front = child->objectName();  // later children are drawn above earlier ones
        return front;
    }
    static void clickTab(int tab) {
        QTest::mouseClick(tabs(), Qt::LeftButton, {}, tabs()->tabRect(tab).center());
        processPendingEvents();
    }
};

TEST_F(DiagramPreviewTest, EachPageHasATabAndAPictureAndASecondPreviewOnlyItsOwn) {
    mapReceivers(17);
    frmKivDiagram::instance().ShowDiagram();
    processPendingEvents();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->windowTitle(), "KIV-4 Map for file " + defaultDatabase());
    EXPECT_EQ(window()->frameGeometry().topLeft(), QGuiApplication::primaryScreen()->geometry().topLeft());
    EXPECT_EQ(window()->size(), QGuiApplication::primaryScreen()->size());
    EXPECT_EQ(tabTexts(), QStringList({"Receivers 1 to 4", "Receivers 5 to 8", "Receivers 9 to 12",
                                       "Receivers 13 to 16", "Receivers 17 to 20"}));
    ASSERT_EQ(pictures().size(), 5);
    for (const QLabel* picture : pictures())
        EXPECT_TRUE(window()->rect().contains(picture->geometry()));
    // Only the page in front is drawn; the others wait for their tab.
    EXPECT_FALSE(pictures()[0]->pixmap().isNull());
    for (int page = 1; page < 5; ++page)
        EXPECT_TRUE(pictures()[page]->pixmap().isNull()) << page;
    EXPECT_EQ(frontPicture(), "Picture1_0");
    EXPECT_FALSE(pictures()[1]->isVisible());
    EXPECT_EQ(window()->findChild<QPushButton*>("Command1")->text(), frmKivDiagram::printToCaption());
    EXPECT_TRUE(test::clippedTexts(window()).isEmpty())
        << test::clippedTexts(window()).join('\n').toStdString();
    if (!qEnvironmentVariableIsEmpty("KEEP_SCREENSHOT"))
        window()->grab().save(QStringLiteral("/tmp/frmKivDiagramOut.png"));

    clickTab(1);
    EXPECT_EQ(frontPicture(), "Picture1_1");
    EXPECT_FALSE(pictures()[1]->pixmap().isNull());
    clickTab(4);
    EXPECT_EQ(frontPicture(), "Picture1_4");
    EXPECT_FALSE(pictures()[4]->pixmap().isNull());
    EXPECT_TRUE(pictures()[2]->pixmap().isNull());
    const qint64 drawnFirst = pictures()[0]->pixmap().cacheKey();
    clickTab(0);
    EXPECT_EQ(frontPicture(), "Picture1_0");
    EXPECT_EQ(pictures()[0]->pixmap().cacheKey(), drawnFirst);  // drawn once
    EXPECT_TRUE(pictures()[4]->isVisible());                    // under the front page, as it was left

    // The project's one link unit: one page, and none of the receivers' pages left behind.
    frmKivDiagram::instance().cmdShowKivlinkDiag_Click();
    processPendingEvents();
    EXPECT_EQ(tabTexts(), QStringList({"Receivers 1 to 2"}));
    EXPECT_EQ(pictures().size(), 1);
    EXPECT_EQ(frontPicture(), "Picture1_0");
    EXPECT_TRUE(env.messages.texts().isEmpty()) << env.messages.texts().join('\n').toStdString();
}

TEST_F(DiagramPreviewTest, PrintButtonPrintsTheHouseTitledDiagramOnTheChosenPrinter) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a rather long folder name for the map/receivers.pdf"));
    QDir().mkpath(QFileInfo(pdf).path());
    test::AnsweredPrinterDialogs printers;
    loadedControlPanel()->setHouseText(QStringLiteral("12"));
    mapReceivers(5);
    frmKivDiagram::instance().ShowDiagram();
    processPendingEvents();
    ASSERT_NE(window(), nullptr);

    printers.answer.reset();  // cancelled: the caption stays
    click(window(), QStringLiteral("Command2"));
    EXPECT_EQ(window()->findChild<QPushButton*>("Command1")->text(), frmKivDiagram::printToCaption());
    printers.choosePdf(pdf);
    click(window(), QStringLiteral("Command2"));
    EXPECT_EQ(printers.shown, 2);
    EXPECT_EQ(window()->findChild<QPushButton*>("Command1")->text(), "Print to : " + pdf);
    EXPECT_TRUE(test::clippedTexts(window()).isEmpty())
        << test::clippedTexts(window()).join('\n').toStdString();

    click(window(), QStringLiteral("Command1"));
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished();
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+2\\n")));
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished();
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The default project has no name of its own: no " for ..." after the house.
    EXPECT_EQ(printed.count(QRegularExpression("KIVO KIV4 setup: House No 12 *\\n")), 2)
        << printed.toStdString();
    EXPECT_TRUE(printed.contains("Rx 5"));

    // Once the preview is gone, choosing a printer names it nowhere.
    window()->close();
    processPendingEvents();
    EXPECT_EQ(window(), nullptr);
    frmKivDiagram::instance().cmdChoosePrinter_Click();
    EXPECT_EQ(printers.shown, 3);
}

// A printout of many pages shows how far it has come over the windows, and every page carries the one
// date and time it was asked for; a short one shows nothing.
TEST_F(DiagramPreviewTest, ALongPrintoutShowsItsProgressAndOneTimeOnEveryPage) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receivers.pdf"));
    test::AnsweredPrinterDialogs printers;
    printers.choosePdf(pdf);
    frmKivDiagram::instance().cmdChoosePrinter_Click();
    const QDateTime asked(QDate(2031, 3, 4), QTime(7, 5, 9));
    setLocalDateTimeSource([asked] { return asked; });
    for (const auto& [receivers, pages] : {std::pair{5, 2}, std::pair{41, 11}}) {
        mapReceivers(receivers);
        frmKivDiagram::instance().ShowDiagram();
        processPendingEvents();
        ASSERT_NE(window(), nullptr);
        {
            const test::ProgressWatch watch(
                [](QProgressDialog* dialog) { EXPECT_TRUE(test::clippedTexts(dialog).isEmpty()); });
            click(window(), QStringLiteral("Command1"));
            EXPECT_EQ(watch.maximum, pages < 10 ? -1 : pages) << receivers;
            EXPECT_EQ(watch.largest, pages < 10 ? -1 : pages - 1) << receivers;
            if (pages >= 10) {
                EXPECT_TRUE(watch.modal);
                EXPECT_EQ(watch.label, QStringLiteral("Printing the diagram..."));
            }
        }
        EXPECT_FALSE(test::ProgressWatch::anyShown());

        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        text.waitForFinished();
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        const QLocale locale = QLocale::system();
        const QString stamp = QStringLiteral(" printed on %1 at %2")
                                  .arg(locale.toString(asked.date(), QLocale::ShortFormat),
                                       locale.toString(asked.time(), QLocale::LongFormat));
        for (int page = 1; page <= pages; ++page)
            EXPECT_TRUE(printed.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages) + stamp))
                << page << printed.left(300).toStdString();
    }
    setLocalDateTimeSource({});
}

}  // namespace
