/*
 * Exercises the settings object that reads the reception row of a project database, interprets its
 * texts, holds edits in memory and writes them back through store(). A test first shapes the row
 * where it needs to, through sql() or an older dump, and only then builds the object, because the
 * object works on the values it loaded. Edits go in through setText(), the box setters or
 * typePassword() and show in the readers at once, while the row changes only at store(). The
 * fixture's stored() reads the column itself, with a Null as "NULL", so memory and disk can be
 * compared.
 */
#include "reception_settings.h"

#include "common/project_database.h"
#include "database/reception_defaults.h"
#include "database/schema_check.h"
#include "password_hash.h"
#include "reception_fixture.h"

#include <QSignalSpy>

namespace kestal::test {
namespace {

using ReceptionSettingsTest = ReceptionTest;

TEST_F(ReceptionSettingsTest, ANewProjectHoldsTheSeededAndFilledValues) {
    const ReceptionSettings settings(gDatabasePath);
    ASSERT_TRUE(settings.isLoaded());
    // text() gives a Null column back as empty text, so the empty entries at the end cannot tell
    // Null from ''. The store tests use stored() for that.
    const QList<std::pair<const char*, const char*>> expected = {{"Enable", "0"},
                                                                 {"PassEn", "0"},
                                                                 {"BtnControl", "63"},
                                                                 {"sc1txt", "SC1"},
                                                                 {"sc4txt", "SC4"},
                                                                 {"Offtxt", "Off"},
                                                                 {"Uptxt", "Up"},
                                                                 {"Downtxt", "Down"},
                                                                 {"CustomIcon", "CustomIcon.gif"},
                                                                 {"backColour", "&H8000000F&"},
                                                                 {"IconWidth", "1212"},
                                                                 {"IconHeight", "732"},
                                                                 {"FormTitle", "Reception Desk"},
                                                                 {"RoomTitle", "Room"},
                                                                 {"Unlockitle", "Unlock"},
                                                                 {"ContactTitle", "About"},
                                                                 {"AboutTitle", "About"},
                                                                 {"AllChannelText", "All Channels"},
                                                                 {"ChannelX", "2940"},
                                                                 {"ChannelY", "4080"},
                                                                 {"ChannelWidth", "2772"},
                                                                 {"ChannelHeight", "1392"},
                                                                 {"FontName", "MS Sans Serif"},
                                                                 {"FontSize", "8"},
                                                                 {"FontBold", "FALSE"},
                                                                 {"FontColour", "FALSE"},
                                                                 {"S1SeparateTxtX", "7095"},
                                                                 {"S4SeparateTxtY", "840"},
                                                                 {"GridWidth", "5412"},
                                                                 {"GridHeight", "3723"},
                                                                 {"SliMastX", "9060"},
                                                                 {"SliMastY", "120"},
                                                                 // Null until the installer sets them.
                                                                 {"BX1", ""},
                                                                 {"BYD", ""},
                                                                 {"FormWidth", ""},
                                                                 {"LogoY", ""},
                                                                 {"GridX", ""},
                                                                 {"BackgroundImage", ""},
                                                                 {"ChannelOptions", ""}};
    // The field name is streamed into the failure message, since the loop would otherwise not say
    // which entry differed.
    for (const auto& [field, text] : expected)
        EXPECT_EQ(settings.text(QString::fromLatin1(field)), QString::fromUtf8(text)) << field;
    EXPECT_EQ(settings.text(QStringLiteral("Contact")), receptionContactText());
    EXPECT_FALSE(settings.startsInReceptionDesk());
    EXPECT_FALSE(settings.passwordProtected());
    // BtnControl is 63 = 1+2+4+8+16+32, so exactly bits 0 to 5 are ticked and the higher ones are
    // clear.
    for (int bit = 0; bit < kButtonOptionCount; ++bit)
        EXPECT_EQ(settings.buttonOption(ButtonOption(bit)), bit <= 5) << bit;
    // ChannelOptions is Null in a new project, which counts as 0 and leaves these boxes clear.
    for (int bit = 0; bit < kChannelOptionCount; ++bit)
        EXPECT_FALSE(settings.channelOption(ChannelOption(bit))) << bit;
    // The top bit of &H8000000F& marks a system colour and the low digits give its index: hex 0F
    // is 15.
    EXPECT_EQ(settings.colour(QStringLiteral("backColour")),
              (ColourNumber{.isSystem = true, .systemIndex = 15}));
    // The seeded password lies in the row in the clear and is matched as it stands; the first
    // successful store() replaces it with a hash.
    EXPECT_TRUE(settings.isReceptionPassword(QStringLiteral("HAZELNUT")));
    // The password and the reserved fields are not among the texts readers see.
    EXPECT_FALSE(ReceptionSettings::fields().contains(QStringLiteral("password")));
    EXPECT_FALSE(ReceptionSettings::fields().contains(QStringLiteral("comment")));
    // Adding a field to fields() or dropping one must change this count too.
    EXPECT_EQ(ReceptionSettings::fields().size(), 66);
}

TEST_F(ReceptionSettingsTest, AnOlderRowHoldsTheFilledValuesAfterTheSchemaCheck) {
    const QString older = path(QStringLiteral("older.kvd"));
    loadFixture(older, QStringLiteral("older_release.sql"));
    // The schema check has to finish before the settings are built, because it supplies the
    // columns and default values that the older row lacks.
    ASSERT_TRUE(ensureDatabaseSchema(older).completed);
    const ReceptionSettings settings(older);
    EXPECT_TRUE(settings.startsInReceptionDesk());
    EXPECT_TRUE(settings.passwordProtected());
    EXPECT_TRUE(settings.isReceptionPassword(QStringLiteral("secret")));
    EXPECT_EQ(settings.text(QStringLiteral("AllChannelText")), "All Channels");
    EXPECT_EQ(settings.text(QStringLiteral("SliMastX")), "9060");
    EXPECT_EQ(settings.text(QStringLiteral("FontName")), "MS Sans Serif");
    // Values the row holds stay, an empty text included.
    EXPECT_EQ(settings.text(QStringLiteral("GridWidth")), "6000");
    // A new project gets 2940 here. The default fills in for a missing value, not for an empty
    // one, so a text the user emptied is not brought back.
    EXPECT_EQ(settings.text(QStringLiteral("ChannelX")), "");
    // Fields the check adds without a default read as empty text.
    EXPECT_EQ(settings.text(QStringLiteral("BtnControl")), "");
    // Empty text reads as 0 and ticks no box, whereas a new project starts from 63 with this box
    // ticked.
    EXPECT_FALSE(settings.buttonOption(ButtonOption::Off));
}

TEST_F(ReceptionSettingsTest, ReadersInterpretTheTexts) {
    // A project file may hold anything: text without a number reads as 0.
    sql(QStringLiteral("UPDATE reception SET FormWidth = 'abc', BX1 = '-';"));
    // Built after the UPDATE, so that it loads texts setText() would refuse for these fields.
    ReceptionSettings settings(gDatabasePath);
    EXPECT_EQ(settings.number(QStringLiteral("FormWidth")), 0);
    EXPECT_EQ(settings.number(QStringLiteral("BX1")), 0);
    // One text goes through three readers that differ. number() keeps the full value, integer()
    // gives 0 outside 16 bits and isOn() accepts only the exact spelling "True". So "40000" is
    // 40000 as a number but 0 as an integer, and "&H8000000F&" is 2147483648 + 15 = 2147483663 as
    // a number and again 0 as an integer.
    const struct {
        const char* field;
        const char* text;
        double number;
        int integer;
        bool on;
    } cases[] = {
        {"FormWidth", "8000", 8000, 8000, false}, {"FormWidth", "", 0, 0, false},
        {"FontSize", " 12.5", 12.5, 12, false},   {"FontSize", "40000", 40000, 0, false},
        {"FontBold", "True", 0, 0, true},         {"FontBold", "TRUE", 0, 0, false},
        {"FontBold", "true", 0, 0, false},        {"backColour", "&H8000000F&", 2147483663.0, 0, false},
    };
    for (const auto& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        // Stops the test if the text is refused, since the readers below would then be judged on
        // the text of the case before.
        ASSERT_TRUE(settings.setText(field, QString::fromUtf8(c.text)));
        EXPECT_EQ(settings.number(field), c.number) << c.field << " " << c.text;
        EXPECT_EQ(settings.integer(field), c.integer) << c.field << " " << c.text;
        EXPECT_EQ(settings.isOn(field), c.on) << c.field << " " << c.text;
    }
    // Counted as ticked above 0; a number beyond 16 bits reads as 0.
    for (const auto& [text, ticked] :
         {std::pair{"5", true}, {"2", true}, {"0", false}, {"-3", false}, {"70000", false}, {"", false}}) {
        settings.setText(QStringLiteral("Enable"), QString::fromLatin1(text));
        EXPECT_EQ(settings.startsInReceptionDesk(), ticked) << text;
    }
    // A position or size takes a whole number in its range or nothing; any other text changes nothing,
    // also one that starts with a number.
    for (const char* text : {"abc", "-", " ", "1e400", "12abc", "0x20", "12.5", "-5", "1000000"}) {
        // BX1 still holds the "-" written by SQL, and a refused text must leave it there. For the
        // entry "-" itself the text cannot show a refusal, so only the false result does. "12abc"
        // is refused although a reader would take 12 from it, and "-5" and "1000000" are whole
        // numbers outside the range.
        EXPECT_FALSE(settings.setText(QStringLiteral("BX1"), QString::fromLatin1(text))) << text;
        EXPECT_EQ(settings.text(QStringLiteral("BX1")), QStringLiteral("-")) << text;
    }
    // The title is free text, so the "abc" that a position refuses is accepted here.
    EXPECT_TRUE(settings.setText(QStringLiteral("FormTitle"), QStringLiteral("abc")));
    // The password is not one of fields(), so setText() refuses it just like an unknown name; a
    // new password goes in through typePassword().
    EXPECT_FALSE(settings.setText(QStringLiteral("password"), QStringLiteral("x")));
    EXPECT_FALSE(settings.setText(QStringLiteral("NoSuchField"), QStringLiteral("x")));
}

TEST_F(ReceptionSettingsTest, TextsAreCutToTheirFieldsSize) {
    ReceptionSettings settings(gDatabasePath);
    // Text that is too long is cut, not refused: of these 20 digits the first 16 stay.
    settings.setText(QStringLiteral("FontBold"), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(settings.text(QStringLiteral("FontBold")), "1234567890123456");
    settings.setText(QStringLiteral("Contact"), QString(300, QLatin1Char('c')));
    EXPECT_EQ(settings.text(QStringLiteral("Contact")).size(), 255);
    EXPECT_EQ(ReceptionSettings::fieldSize(QStringLiteral("FormTitle")), 32);
}

// The boxes show the field's bits as the window rewrites them ("37" shows as "5"), but the row keeps
// what it holds until the user changes a box: loading the settings writes nothing.
TEST_F(ReceptionSettingsTest, ChannelOptionsAreRewrittenWhenTheirBoxesChange) {
    // For each stored value, the boxes it ticks and the text the object then holds. "37" is
    // 32+4+1; the bit worth 32 has no box, so 5 is left. "-1" has its low bits all set, which
    // gives 31 for five boxes. "70000" does not fit 16 bits, so it ticks nothing, yet its text is
    // held unchanged.
    const struct {
        const char* stored;
        int boxes;
        const char* held;
    } cases[] = {{"21", 21, "21"}, {"37", 5, "5"}, {"NULL", 0, ""}, {"70000", 0, "70000"}, {"-1", 31, "31"}};
    for (const auto& c : cases) {
        const QString value = QString::fromLatin1(c.stored);
        // NULL goes in without quotes to become a real Null; the other values are quoted and
        // stored as text.
        sql(QStringLiteral("UPDATE reception SET ChannelOptions = %1;")
                .arg(value == QLatin1String("NULL") ? value : QLatin1Char('\'') + value + QLatin1Char('\'')));
        ReceptionSettings settings(gDatabasePath);
        // Puts the boxes back together as one number, box n giving bit n, to compare with the
        // expected sum.
        int boxes = 0;
        for (int bit = 0; bit < kChannelOptionCount; ++bit)
            boxes |= settings.channelOption(ChannelOption(bit)) << bit;
        EXPECT_EQ(boxes, c.boxes) << c.stored;
        EXPECT_EQ(settings.text(QStringLiteral("ChannelOptions")), QString::fromLatin1(c.held)) << c.stored;
        // Holding "5" for a stored "37" does not count as an edit, otherwise merely opening and
        // storing the settings would rewrite the row.
        EXPECT_FALSE(settings.hasChanges(ReceptionSettings::Store::EditsOnly)) << c.stored;
        ASSERT_TRUE(settings.store().ok);
        // The row still has the original text, "37" and not "5"; stored() returns "NULL" for a
        // Null, which equals the value used above.
        EXPECT_EQ(stored(QStringLiteral("ChannelOptions")), value) << c.stored;
        // A box the user changes writes the field rebuilt from all five.
        settings.setChannelOption(ChannelOption::ScenesControlAllChannels, !(c.boxes & 8));
        ASSERT_TRUE(settings.store().ok);
        // Flipping bit 3 turns 21 into 29 and 31 into 23. The unreadable "70000" counted as 0, so
        // it is replaced by 8.
        EXPECT_EQ(stored(QStringLiteral("ChannelOptions")), QString::number(c.boxes ^ 8)) << c.stored;
    }
}

TEST_F(ReceptionSettingsTest, ChangingABoxRebuildsTheOptionField) {
    ReceptionSettings settings(gDatabasePath);
    QSignalSpy changes(&settings, &ReceptionSettings::fieldChanged);
    // Scene2 is bit 2, worth 4, so clearing it takes 63 to 59.
    settings.setButtonOption(ButtonOption::Scene2, false);
    EXPECT_EQ(settings.text(QStringLiteral("BtnControl")), "59");
    EXPECT_EQ(changes.count(), 1);
    // 8191 sets bits 0 to 12. setText() keeps that text as given; only a change of a box rebuilds
    // it from the boxes.
    settings.setText(QStringLiteral("BtnControl"), QStringLiteral("8191"));
    EXPECT_TRUE(settings.buttonOption(ButtonOption::TwoButtonCurtains));
    EXPECT_EQ(settings.text(QStringLiteral("BtnControl")), "8191");
    // Bit 12 has no box: it drops out at the next change of a box.
    settings.setButtonOption(ButtonOption::Scene2, false);
    // The twelve boxes account for 4095 of the 8191, and without Scene2's 4 that leaves 4091.
    EXPECT_EQ(settings.text(QStringLiteral("BtnControl")), "4091");
    settings.setChannelOption(ChannelOption::ShowSliders, true);
    settings.setChannelOption(ChannelOption::ShowChannelSelector, true);
    // The field was Null and starts from 0, so the two boxes alone make 16 + 1 = 17.
    EXPECT_EQ(settings.text(QStringLiteral("ChannelOptions")), "17");
    // The spy is emptied first, so the count below covers only the two calls that set what is
    // already held: a ticked box and the seeded title. Neither may emit fieldChanged.
    changes.clear();
    settings.setChannelOption(ChannelOption::ShowSliders, true);
    settings.setText(QStringLiteral("FormTitle"), QStringLiteral("Reception Desk"));
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(ReceptionSettingsTest, StoringWritesTheChangedFieldsAndHashesTheClearPassword) {
    ReceptionSettings settings(gDatabasePath);
    settings.setText(QStringLiteral("FormWidth"), QStringLiteral("8000"));
    // A null QString is stored as empty text, not as a database Null; the typeof check below tells
    // the two apart.
    settings.setText(QStringLiteral("GridWidth"), QString());
    settings.setStartsInReceptionDesk(true);
    // Quotes and SQL in a title must be stored as plain characters. The text is 29 characters
    // long, so the field's size of 32 does not cut it.
    settings.setText(QStringLiteral("FormTitle"), QStringLiteral("x'); DROP TABLE reception; --"));
    ASSERT_TRUE(settings.store().ok);
    EXPECT_EQ(stored(QStringLiteral("FormWidth")), "8000");
    EXPECT_EQ(stored(QStringLiteral("GridWidth")), "");
    EXPECT_EQ(stored(QStringLiteral("typeof(GridWidth)")), "text");
    EXPECT_EQ(stored(QStringLiteral("Enable")), "1");
    // Enable is written as a number, while an emptied size is written as text.
    EXPECT_EQ(stored(QStringLiteral("typeof(Enable)")), "integer");
    EXPECT_EQ(stored(QStringLiteral("FormTitle")), "x'); DROP TABLE reception; --");
    // Untouched fields keep their Null.
    EXPECT_EQ(stored(QStringLiteral("FormHeight")), "NULL");
    EXPECT_EQ(stored(QStringLiteral("BX1")), "NULL");
    // The seeded password in the clear became its hash; it still opens.
    const QString password = stored(QStringLiteral("password"));
    EXPECT_TRUE(isPasswordHash(password)) << password.toStdString();
    // A new object reads the hash back from the database, so this does not rest on anything the
    // storing object still holds in memory.
    EXPECT_TRUE(ReceptionSettings(gDatabasePath).isReceptionPassword(QStringLiteral("HAZELNUT")));
    EXPECT_FALSE(ReceptionSettings(gDatabasePath).isReceptionPassword(QStringLiteral("hazelnut")));
    // Nothing is left to store, and a second store writes nothing.
    EXPECT_FALSE(settings.hasChanges());
    ASSERT_TRUE(settings.store().ok);
    // The hash must be the very same text: hashing it once more would shut out the password it was
    // made from.
    EXPECT_EQ(stored(QStringLiteral("password")), password);
}

TEST_F(ReceptionSettingsTest, ATypedPasswordIsInForceAtOnceAndStoredOnlyAsAHash) {
    ReceptionSettings settings(gDatabasePath);
    // A typed password replaces the old one for checks straight away, before store(), and is
    // compared with its case.
    settings.typePassword(QStringLiteral("Open Sesame"));
    EXPECT_TRUE(settings.isReceptionPassword(QStringLiteral("Open Sesame")));
    EXPECT_FALSE(settings.isReceptionPassword(QStringLiteral("HAZELNUT")));
    EXPECT_FALSE(settings.isReceptionPassword(QStringLiteral("open sesame")));
    ASSERT_TRUE(settings.store().ok);
    const QString password = stored(QStringLiteral("password"));
    EXPECT_TRUE(isPasswordHash(password));
    // Searches the dump of the whole database, so the clear text would also be found outside the
    // password column.
    EXPECT_FALSE(sqliteDump(gDatabasePath).contains(QStringLiteral("Open Sesame")));
    const ReceptionSettings reloaded(gDatabasePath);
    EXPECT_TRUE(reloaded.isReceptionPassword(QStringLiteral("Open Sesame")));
    EXPECT_FALSE(reloaded.isReceptionPassword(QStringLiteral("HAZELNUT")));
}

TEST_F(ReceptionSettingsTest, AnEmptyPasswordIsMatchedByAnEmptyEntry) {
    sql(QStringLiteral("UPDATE reception SET password = '';"));
    ReceptionSettings settings(gDatabasePath);
    EXPECT_TRUE(settings.isReceptionPassword(QString()));
    // The entry is compared as typed, blanks included.
    EXPECT_FALSE(settings.isReceptionPassword(QStringLiteral(" ")));
    // Storing must not change which entry matches, so the check is repeated on a newly loaded
    // object.
    ASSERT_TRUE(settings.store().ok);
    EXPECT_TRUE(ReceptionSettings(gDatabasePath).isReceptionPassword(QString()));
}

TEST_F(ReceptionSettingsTest, AStoreThatFailsSaysWhyAndWritesNothing) {
    ReceptionSettings settings(gDatabasePath);
    settings.setText(QStringLiteral("FormWidth"), QStringLiteral("8000"));
    // The file becomes unwritable only after the settings have loaded and taken an edit, so it is
    // store() that fails and not the loading.
    makeUnwritable(gDatabasePath);
    const StoreResult result = settings.store();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.errorText.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("FormWidth")), "NULL");
    // Neither the edit nor the hashing of the clear password may reach the row when the store
    // fails.
    EXPECT_EQ(stored(QStringLiteral("password")), "HAZELNUT");
}

TEST_F(ReceptionSettingsTest, WithoutARowEveryFieldIsEmptyAndChangesCannotBeStored) {
    sql(QStringLiteral("DELETE FROM reception;"));
    ReceptionSettings settings(gDatabasePath);
    EXPECT_FALSE(settings.isLoaded());
    EXPECT_EQ(settings.text(QStringLiteral("BtnControl")), "");
    EXPECT_FALSE(settings.buttonOption(ButtonOption::Off));
    EXPECT_TRUE(settings.isReceptionPassword(QString()));
    // With nothing edited there is nothing to write, so the missing row is no error yet.
    EXPECT_TRUE(settings.store().ok);
    settings.setText(QStringLiteral("FormWidth"), QStringLiteral("8000"));
    // The edit now has no row to go into, and store() must report that instead of claiming
    // success.
    EXPECT_FALSE(settings.store().ok);
}

}  // namespace
}  // namespace kestal::test
