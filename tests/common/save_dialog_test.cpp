// Save dialogs of files whose form goes with their extension: the name written carries the extension of
// the entry the user chose in the dialog's list, in the service and in the windowed dialog alike.
#include "common/file_dialog.h"
#include "common/widget_file_dialogs.h"
#include "support/recording_file_dialogs.h"
#include "support/recording_message_boxes.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace kestal::test {
namespace {

// Entries are counted from 0 in the order of this text: 0 is *.rtf and 1 is *.csv.
const QString kReportFilter =
    QStringLiteral("Formatted Report (Rich Text) (*.rtf);;Spread Sheet (CSV) (*.csv)");

// Leaves kind and suffixFromFilter unset: the test of the windowed dialog, which calls it
// directly, sets them itself.
FileDialogRequest reportRequest(const QString& folder = QString()) {
    FileDialogRequest request;
    request.filter = kReportFilter;
    request.folder = folder;
    request.confirmOverwrite = true;
    return request;
}

// Runs saveTarget alone, with no dialog, on answers made up here. The two requests list their
// entries in different ways, one as a filter string and the other as name and pattern pairs, and
// both must follow the same rules.
TEST(SaveDialogTest, TheNameTakesTheChosenEntrysExtensionOrGoesWithItsOwn) {
    FileDialogRequest templates;
    templates.filters = {{QStringLiteral("Kivo Templates"), QStringLiteral("*.kwp")},
                         {QStringLiteral("Text Files"), QStringLiteral("*.txt")}};
    const FileDialogRequest reports = reportRequest();
    struct Case {
        // Only a reference, so both requests are declared before the cases and outlive them.
        const FileDialogRequest& request;
        QString typed;
        int chosenEntry;
        std::optional<QString> written;  // nothing: refused
        // Compared only when a name is written; in refused cases the 0 has no meaning.
        int writtenEntry;
    };
    // Only the last extension of the file name counts: "Hall.rtf.bak" is judged by "bak" and
    // refused. A dot at the end counts as no extension and is not doubled, so "Room Report." in
    // entry 1 gives "Room Report.csv". A dot in a folder's name, as in "/t.d/plates", is not taken
    // for an extension either.
    const Case cases[] = {
        {reports, QStringLiteral("/t/Room Report"), 0, QStringLiteral("/t/Room Report.rtf"), 0},
        {reports, QStringLiteral("/t/Room Report"), 1, QStringLiteral("/t/Room Report.csv"), 1},
        {reports, QStringLiteral("/t/Room Report."), 1, QStringLiteral("/t/Room Report.csv"), 1},
        // An extension of the list chooses its own entry, in any letter case.
        {reports, QStringLiteral("/t/Hall.CSV"), 0, QStringLiteral("/t/Hall.CSV"), 1},
        {reports, QStringLiteral("/t/Hall.Rtf"), 1, QStringLiteral("/t/Hall.Rtf"), 0},
        {reports, QStringLiteral("/t/Hall.rtf.bak"), 0, std::nullopt, 0},
        {reports, QStringLiteral("/t/Hall.txt"), 1, std::nullopt, 0},
        {templates, QStringLiteral("/t/plates"), 0, QStringLiteral("/t/plates.kwp"), 0},
        {templates, QStringLiteral("/t/plates"), 1, QStringLiteral("/t/plates.txt"), 1},
        {templates, QStringLiteral("/t.d/plates"), 0, QStringLiteral("/t.d/plates.kwp"), 0},
        {templates, QStringLiteral("/t/plates.TXT"), 0, QStringLiteral("/t/plates.TXT"), 1},
        {templates, QStringLiteral("/t/plates.doc"), 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " in entry " + std::to_string(c.chosenEntry));
        const std::optional<SaveTarget> target =
            saveTarget(c.request, {FileDialogOutcome::Chosen, c.typed, c.chosenEntry, {}});
        // An ASSERT, because the path check below reads c.written, which is empty for a refused
        // name.
        ASSERT_EQ(target.has_value(), c.written.has_value());
        if (target) {
            EXPECT_EQ(target->path, *c.written);
            EXPECT_EQ(target->filterIndex, c.writtenEntry);
        }
    }
}

// The two answers are queued first and used in order, one for each showSaveDialog call. "Hall.doc"
// is refused with a message; "Hall" with entry 1 then comes back as "Hall.csv".
TEST(SaveDialogTest, AnotherExtensionIsRefusedWithItsMessage) {
    RecordingFileDialogs dialogs;
    RecordingMessageBoxes messages;
    dialogs.choose(QStringLiteral("/t/Hall.doc"));
    dialogs.choose(QStringLiteral("/t/Hall"), 1);
    EXPECT_EQ(showSaveDialog(reportRequest()).outcome, FileDialogOutcome::Refused);
    // Stops here if no message was recorded, since the next lines read the first one.
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("Please don't specify the extension for the filename."));
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("Wrong Extension"));
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Critical);
    const FileDialogAnswer answer = showSaveDialog(reportRequest());
    EXPECT_EQ(answer.outcome, FileDialogOutcome::Chosen);
    EXPECT_EQ(answer.path, QStringLiteral("/t/Hall.csv"));
    // The request as the dialog received it the second time; reportRequest sets neither of these
    // fields.
    EXPECT_EQ(dialogs.shown()[1].kind, FileDialogKind::Save);
    EXPECT_TRUE(dialogs.shown()[1].suffixFromFilter);
}

// The windowed dialog adds the chosen entry's extension itself, so the file it asks about replacing is
// the one that will be written.
TEST(SaveDialogTest, TheWindowedDialogGivesTheTypedNameTheChosenEntrysExtension) {
    // Only Hotel.csv exists, so the same typed name must bring up the question for entry 1 and not
    // for entry 0. A dialog that checked for plain "Hotel" would never ask.
    QTemporaryDir folder;
    QFile existing(QDir(folder.path()).filePath(QStringLiteral("Hotel.csv")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct Case {
        int entryPicked;  // moved to with the arrow keys in the file type list
        QString written;
        bool replaceAsked;
    };
    const Case cases[] = {{0, QStringLiteral("Hotel.rtf"), false}, {1, QStringLiteral("Hotel.csv"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        bool replaceAsked = false;
        // Has to be queued before show, which blocks until the dialog closes; the timer fires
        // inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // These are the object names inside Qt's own widget dialog, so the lookup finds
            // nothing in a native one.
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(types && name);
            // The list starts at entry 0, so the number of key presses equals the index wanted.
            for (int i = 0; i < c.entryPicked; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            name->clear();
            QTest::keyClicks(name, QStringLiteral("Hotel"));
            // The question about replacing the file comes up in the dialog's Return: answer it then.
            QTimer::singleShot(0, [&] {
                // With no box open nothing is clicked and replaceAsked stays false, as the first
                // case expects.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    replaceAsked = true;
                    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                }
            });
            QTest::keyClick(name, Qt::Key_Return);
        });
        // Called directly, not through showSaveDialog, so the extension seen in the answer was
        // added by the dialog itself.
        WidgetFileDialogs files;
        FileDialogRequest request = reportRequest(folder.path());
        request.kind = FileDialogKind::Save;
        request.suffixFromFilter = true;

        const FileDialogAnswer answer = files.show(request);

        EXPECT_EQ(answer.outcome, FileDialogOutcome::Chosen);
        // Only "Hotel" was typed, so the extension compared here can come only from the chosen
        // entry.
        EXPECT_EQ(QFileInfo(answer.path).fileName(), c.written);
        EXPECT_EQ(answer.filterIndex, c.entryPicked);
        EXPECT_EQ(replaceAsked, c.replaceAsked);
    }
}

}  // namespace
}  // namespace kestal::test
