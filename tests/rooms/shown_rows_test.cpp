// The room editor writes a row only for what the user typed or chose in it: long texts are shown whole
// and left as stored, a row without flags is not given the default ones, an emptied name is stored as
// typed next, and on a read-only project each refused edit is said once and nothing else is.
#include "../database/database_test_support.h"
#include "add_rooms_window.h"
#include "channel_window_fixture.h"
#include "common/wait.h"
#include "common/window_registry.h"
#include "support/clipped_text.h"
#include "support/user_gestures.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kestal;

namespace {

// A text of `length` characters that differ along it, so a cut or a shift anywhere shows.
QString longText(int length, QChar first) {
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(QChar(first.unicode() + i % 23));
    return text;
}

QString sqlText(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

class ShownRowsTest : public test::ChannelWindowFixture {
  protected:
    QListWidget* roomList() const { return control<QListWidget>(QStringLiteral("List1")); }
    void selectEntry(int row) { clickEntry(roomList(), row); }
    QString stored(int room, const QString& field) const {
        return rows(QStringLiteral("SELECT %1 FROM Rooms WHERE RoomNumber = %2").arg(field).arg(room))
            .value(0);
    }
    // Every field of every row, as stored.
    QStringList storedRooms() const {
        return rows(QStringLiteral("SELECT rowid, * FROM Rooms ORDER BY rowid"));
    }
    void closeEditor() {
        channel()->close();
        processPendingEvents();
    }
};

// Room 4 holds a name of 1 MB and scene names and channel descriptions longer than a box's usual cap
// of 32,767 characters. Opening the editor, showing the other room and back, activating it and closing
// it leaves every row as stored (the main window's room, which follows the room shown, is no part of
// them); each box shows its text whole.
TEST_F(ShownRowsTest, LongTextsAreShownWholeAndLeftAsStored) {
    const QString name = longText(1 << 20, QLatin1Char('A'));
    const QString scene = longText(40000, QLatin1Char('a'));
    const QString description = longText(33000, QLatin1Char('0'));
    setRooms(QStringLiteral("RoomNumber, RoomName, scene1Name, scene4Name, Channel1Description, "
                            "Channel15Description, PowerUp"),
             {QStringLiteral("4, %1, %2, %2, %3, %3, '5555555555555555'")
                  .arg(sqlText(name), sqlText(scene), sqlText(description)),
              QStringLiteral("12, 'Hall', 'Bright', 'Dim', 'Lamp', 'Fan', '5555555555555555'")});
    loadMainWindow();
    const QStringList before = storedRooms();

    open();
    EXPECT_EQ(box(QStringLiteral("Text4"))->text(), name);
    EXPECT_EQ(box(QStringLiteral("Text5_0"))->text(), scene);
    EXPECT_EQ(box(QStringLiteral("Text5_3"))->text(), scene);
    EXPECT_EQ(box(QStringLiteral("Text1_1"))->text(), description);
    EXPECT_EQ(box(QStringLiteral("Text1_15"))->text(), description);
    EXPECT_EQ(test::clippedTexts(channel()), QStringList());
    selectEntry(1);
    EXPECT_EQ(box(QStringLiteral("Text4"))->text(), QStringLiteral("Hall"));
    EXPECT_EQ(box(QStringLiteral("Text4"))->maxLength(), 32767) << "a short text gives the box its cap back";
    selectEntry(0);
    activate();
    closeEditor();
    EXPECT_TRUE(env.messages.shown().isEmpty()) << env.messages.texts().join('|').toStdString();
    EXPECT_TRUE(storedRooms() == before);
}

// Typing in a box that shows more than its cap still edits and stores: the cap is the shown text's
// length while that row is shown, so the text can be shortened or changed but not made longer.
TEST_F(ShownRowsTest, TypingInABoxPastItsCapStoresWhatWasTyped) {
    const QString description = longText(33000, QLatin1Char('0'));
    setRooms(
        QStringLiteral("RoomNumber, RoomName, Channel2Description"),
        {QStringLiteral("4, 'Kitchen', %1").arg(sqlText(description)), QStringLiteral("12, 'Hall', 'Fan'")});
    open();
    QLineEdit* text = box(QStringLiteral("Text1_2"));
    test::editAtEnd(text, 1, QStringLiteral("xy"));
    EXPECT_EQ(text->text(), description.chopped(1) + QLatin1Char('x')) << "no longer than shown";
    selectEntry(1);
    EXPECT_EQ(stored(4, QStringLiteral("Channel2Description")), description.chopped(1) + QLatin1Char('x'));
    EXPECT_EQ(stored(12, QStringLiteral("Channel2Description")), QStringLiteral("Fan"));
}

// A name, description, scene name or comment emptied and typed anew, whichever way it was emptied, is
// stored as typed; one left empty is stored as one blank, as the project has always held it.
TEST_F(ShownRowsTest, ANameTypedIntoAnEmptiedBoxIsStoredAsTyped) {
    struct Case {
        const char* box;
        const char* field;
    };
    const Case cases[] = {{"Text4", "RoomName"},
                          {"Text1_3", "Channel3Description"},
                          {"Text5_1", "scene2Name"},
                          {"Text7", "Options"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        setRooms(QStringLiteral("RoomNumber, RoomName, Channel3Description, scene2Name, Options"),
                 {QStringLiteral("4, 'Kitchen', 'Lamp', 'Bright', 'Note'"),
                  QStringLiteral("12, 'Hall', 'Fan', 'Dim', 'Other'")});
        open();
        QLineEdit* text = box(QString::fromLatin1(c.box));
        const QString field = QString::fromLatin1(c.field);
        // Ctrl+A and Backspace, then the new text.
        test::retypeBox(text, QStringLiteral("Scullery"));
        selectEntry(1);
        EXPECT_EQ(stored(4, field), QStringLiteral("Scullery"));
        // Emptied key by key, the focus taken away and given back by a click, then the new text.
        QTest::mouseClick(text, Qt::LeftButton);
        QTest::keyClick(text, Qt::Key_End);
        for (qsizetype left = text->text().size(); left > 0; --left)
            QTest::keyClick(text, Qt::Key_Backspace);
        moveFocus(text, control<QPushButton>(QStringLiteral("Command9")));
        QTest::mouseClick(text, Qt::LeftButton);
        QTest::keyClicks(text, QStringLiteral("Porch"));
        selectEntry(0);
        EXPECT_EQ(stored(12, field), QStringLiteral("Porch"));
        // Emptied and left so.
        test::retypeBox(text, QString());
        selectEntry(1);
        EXPECT_EQ(stored(4, field), QStringLiteral(" "));
        closeEditor();
        EXPECT_TRUE(env.messages.shown().isEmpty());
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT RoomName FROM Rooms ORDER BY RoomNumber")),
              (QStringList{"Kitchen", "Hall"}));
}

// On a project the engine will not write, opening the editor, showing rows (one without flags, whose
// defaults the editor shows), activating and closing it say nothing; a rename and an added room are
// each refused once, with the read-only words, and the file stays as it was.
TEST_F(ShownRowsTest, AReadOnlyProjectIsSaidOncePerRefusedEdit) {
    setRooms(QStringLiteral("RoomNumber, RoomName, comment, PowerUp"),
             {QStringLiteral("4, 'Kitchen', NULL, '5555555555555555'"),
              QStringLiteral("12, 'Hall', NULL, '5555555555555555'")});
    test::makeUnwritable(defaultDatabase());
    const QByteArray before = test::fileBytes(defaultDatabase());
    const QString refusal =
        QStringLiteral("The project file '%1' is read-only: changes cannot be saved.").arg(defaultDatabase());

    open();
    selectEntry(1);
    selectEntry(0);
    activate();
    EXPECT_EQ(env.messages.texts(), QStringList()) << "showing rows writes nothing";

    test::retypeBox(box(QStringLiteral("Text4")), QStringLiteral("Scullery"));
    selectEntry(1);
    EXPECT_EQ(env.messages.texts(), QStringList{refusal}) << "the rename";
    selectEntry(0);
    activate();
    click(QStringLiteral("Command9"));
    EXPECT_EQ(env.messages.texts(), QStringList{refusal}) << "the refused rename is not tried again";

    click(QStringLiteral("Command10"));
    auto* addRooms = WindowRegistry::loaded<rooms::AddRoomsWindow>();
    ASSERT_NE(addRooms, nullptr);
    QTest::mouseClick(addRooms->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    processPendingEvents();
    EXPECT_EQ(env.messages.texts(), (QStringList{refusal, refusal})) << "the added room";
    activate();
    selectEntry(1);
    closeEditor();
    EXPECT_EQ(env.messages.texts(), (QStringList{refusal, refusal}));
    EXPECT_TRUE(test::fileBytes(defaultDatabase()) == before);
}

}  // namespace
