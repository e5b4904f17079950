// The diagrams' preview window "frmKivDiagramOut" on the default project: one tab and one page picture
// per page, tab clicks, a second preview that keeps only its own pages, and printing with the house
// number of the main window to the PDF printer the user chose.
#include "radio_modules_fixture.h"

#include "../database/database_test_support.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "diagram_preview_window.h"
#include "kiv_diagram.h"
#include "shell/control_panel.h"
#include "support/answered_printer_dialogs.h"
#include "support/clipped_text.h"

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
    for (const QLabel* picture : pictures()) {
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_TRUE(window()->rect().contains(picture->geometry()));
    }
    EXPECT_EQ(frontPicture(), "Picture1_0");
    EXPECT_FALSE(pictures()[1]->isVisible());
    EXPECT_EQ(window()->findChild<QPushButton*>("Command1")->text(), frmKivDiagram::printToCaption());
    EXPECT_TRUE(test::clippedTexts(window()).isEmpty())
        << test::clippedTexts(window()).join('\n').toStdString();
    if (!qEnvironmentVariableIsEmpty("KEEP_SCREENSHOT"))
        window()->grab().save(QStringLiteral("/tmp/frmKivDiagramOut.png"));

    clickTab(1);
    EXPECT_EQ(frontPicture(), "Picture1_1");
    clickTab(4);
    EXPECT_EQ(frontPicture(), "Picture1_4");
    clickTab(0);
    EXPECT_EQ(frontPicture(), "Picture1_0");
    EXPECT_TRUE(pictures()[4]->isVisible());  // under the front page, as it was left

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

}  // namespace
