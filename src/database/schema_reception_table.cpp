// The reception-desk settings: a new table gets one row, and the first row's empty layout fields are
// filled, so a project from an older release shows a usable desk.
#include "common/settings.h"
#include "project_tables.h"
#include "reception_defaults.h"
#include "seeding_rules.h"

namespace kestal {

// Takes the password from the program's settings, with a built-in text as the fallback. A value
// longer than kReceptionPasswordLength is cut to that length, and a shorter one is kept as it is.
QString defaultReceptionPassword() {
    return setting(QString::fromLatin1(kReceptionPasswordSetting),
                   QString::fromLatin1(kReceptionPasswordFallback))
        .toString()
        .left(kReceptionPasswordLength);
}

QString receptionContactText() {
    // The blank at the end of the literal separates the name from the telephone number.
    return QStringLiteral("Kivo Controls Limited ") + QString::fromLatin1(kSupplierTelephone);
}

namespace schema {

namespace {

// Collects 71 columns in groups that share a type and length. Only Enable, PassEn, Type and spare1
// are integers; all the others are text, including positions and sizes. A name used in
// newReceptionRow or layoutFill must appear here with the same spelling.
QList<TableColumn> receptionColumns() {
    QList<TableColumn> columns{
        integerColumn(QStringLiteral("Enable")),    integerColumn(QStringLiteral("PassEn")),
        textColumn(QStringLiteral("password"), 32), integerColumn(QStringLiteral("Type")),
        integerColumn(QStringLiteral("spare1")),    textColumn(QStringLiteral("spare2"), 32),
        textColumn(QStringLiteral("comment"), 70),  textColumn(QStringLiteral("BtnControl"), 16)};
    for (const char* name :
         {"sc1txt", "sc2txt", "sc3txt", "sc4txt", "Offtxt", "Uptxt", "Downtxt", "CustomIcon"})
        columns.append(textColumn(QString::fromLatin1(name), 32));
    columns += {textColumn(QStringLiteral("Contact"), 255), textColumn(QStringLiteral("backColour"), 32),
                textColumn(QStringLiteral("IconWidth"), 16), textColumn(QStringLiteral("IconHeight"), 16)};
    // The two loops join an axis and a button into 14 names: BX1, BX2, BX3, BX4, BX0, BXU and BXD,
    // then the same seven with BY. Neither the default row nor the layout fill gives them a value.
    for (const char* axis : {"BX", "BY"}) {
        for (const char* button : {"1", "2", "3", "4", "0", "U", "D"})
            columns.append(textColumn(QString::fromLatin1(axis) + QString::fromLatin1(button), 16));
    }
    for (const char* name :
         {"FormTitle", "RoomTitle", "Unlockitle", "ContactTitle", "AboutTitle", "BackgroundImage"})
        columns.append(textColumn(QString::fromLatin1(name), 32));
    for (const char* name : {"FormWidth", "FormHeight", "LogoX", "LogoY", "GridX", "GridY"})
        columns.append(textColumn(QString::fromLatin1(name), 16));
    columns +=
        {textColumn(QStringLiteral("ChannelOptions"), 32), textColumn(QStringLiteral("AllChannelText"), 32)};
    for (const char* name : {"ChannelX", "ChannelY", "ChannelWidth", "ChannelHeight"})
        columns.append(textColumn(QString::fromLatin1(name), 16));
    columns.append(textColumn(QStringLiteral("FontName"), 32));
    for (const char* name :
         {"FontSize", "FontBold", "FontItalic", "FontUnderline", "FontStrikeThro", "FontColour"})
        columns.append(textColumn(QString::fromLatin1(name), 16));
    // Each scene adds an X and a Y column, from S1SeparateTxtX and S1SeparateTxtY up to
    // S4SeparateTxtY. The names in layoutFill are written out in full, so a change to this pattern
    // must be made there too.
    for (int scene = 1; scene <= 4; ++scene) {
        columns.append(textColumn(QStringLiteral("S%1SeparateTxtX").arg(scene), 16));
        columns.append(textColumn(QStringLiteral("S%1SeparateTxtY").arg(scene), 16));
    }
    for (const char* name : {"GridWidth", "GridHeight", "SliMastX", "SliMastY"})
        columns.append(textColumn(QString::fromLatin1(name), 16));
    return columns;
}

// Holds the texts and switches of a new desk. It shares no column with layoutFill, so the channel,
// font and grid size values of a new row have to come from the fill step.
RowValues newReceptionRow() {
    return {{QStringLiteral("Enable"), QStringLiteral("0")},
            {QStringLiteral("PassEn"), QStringLiteral("0")},
            {QStringLiteral("password"), defaultReceptionPassword()},
            {QStringLiteral("Type"), QStringLiteral("0")},
            {QStringLiteral("comment"), QStringLiteral("Default")},
            {QStringLiteral("BtnControl"), QStringLiteral("63")},
            {QStringLiteral("sc1txt"), QStringLiteral("SC1")},
            {QStringLiteral("sc2txt"), QStringLiteral("SC2")},
            {QStringLiteral("sc3txt"), QStringLiteral("SC3")},
            {QStringLiteral("sc4txt"), QStringLiteral("SC4")},
            {QStringLiteral("Offtxt"), QStringLiteral("Off")},
            {QStringLiteral("Uptxt"), QStringLiteral("Up")},
            {QStringLiteral("Downtxt"), QStringLiteral("Down")},
            {QStringLiteral("CustomIcon"), QStringLiteral("CustomIcon.gif")},
            {QStringLiteral("Contact"), receptionContactText()},
            {QStringLiteral("backColour"), QStringLiteral("&H8000000F&")},
            {QStringLiteral("IconWidth"), QStringLiteral("1212")},
            {QStringLiteral("IconHeight"), QStringLiteral("732")},
            {QStringLiteral("FormTitle"), QStringLiteral("Reception Desk")},
            {QStringLiteral("RoomTitle"), QStringLiteral("Room")},
            {QStringLiteral("Unlockitle"), QStringLiteral("Unlock")},
            {QStringLiteral("ContactTitle"), QStringLiteral("About")},
            {QStringLiteral("AboutTitle"), QStringLiteral("About")}};
}

// Supplies 24 values for the first row's layout. Numbers and switches are text, since the columns
// are. The scene texts share one X of 7095 and are set one below the other by their Y values: 105,
// 360, 600 and 840.
RowValues layoutFill() {
    // The switches are stored as the word FALSE and not as 0, unlike Enable and PassEn in the new
    // row.
    const QString no = QStringLiteral("FALSE");
    return {{QStringLiteral("AllChannelText"), QStringLiteral("All Channels")},
            {QStringLiteral("ChannelX"), QStringLiteral("2940")},
            {QStringLiteral("ChannelY"), QStringLiteral("4080")},
            {QStringLiteral("ChannelWidth"), QStringLiteral("2772")},
            {QStringLiteral("ChannelHeight"), QStringLiteral("1392")},
            {QStringLiteral("FontName"), QStringLiteral("MS Sans Serif")},
            {QStringLiteral("FontSize"), QStringLiteral("8")},
            {QStringLiteral("FontBold"), no},
            {QStringLiteral("FontItalic"), no},
            {QStringLiteral("FontUnderline"), no},
            {QStringLiteral("FontStrikeThro"), no},
            {QStringLiteral("FontColour"), no},
            {QStringLiteral("S1SeparateTxtX"), QStringLiteral("7095")},
            {QStringLiteral("S1SeparateTxtY"), QStringLiteral("105")},
            {QStringLiteral("S2SeparateTxtX"), QStringLiteral("7095")},
            {QStringLiteral("S2SeparateTxtY"), QStringLiteral("360")},
            {QStringLiteral("S3SeparateTxtX"), QStringLiteral("7095")},
            {QStringLiteral("S3SeparateTxtY"), QStringLiteral("600")},
            {QStringLiteral("S4SeparateTxtX"), QStringLiteral("7095")},
            {QStringLiteral("S4SeparateTxtY"), QStringLiteral("840")},
            {QStringLiteral("GridWidth"), QStringLiteral("5412")},
            {QStringLiteral("GridHeight"), QStringLiteral("3723")},
            {QStringLiteral("SliMastX"), QStringLiteral("9060")},
            {QStringLiteral("SliMastY"), QStringLiteral("120")}};
}

}  // namespace

QList<TableSchema> receptionTables() {
    TableSchema table{.name = QStringLiteral("reception")};
    table.columns = receptionColumns();
    // The order matters: on an empty table the first step adds the row that the second then fills.
    // The other way round, the fill would find no row and a new desk would lack its layout values
    // until a later check. The row function is passed uncalled, so the password setting is read
    // only if a row is made, whereas layoutFill is called at once and its values are kept in the
    // step.
    table.seeding = {std::make_shared<OneRowIfEmpty>(newReceptionRow),
                     std::make_shared<FirstRowFill>(layoutFill())};
    return {table};
}

}  // namespace schema

}  // namespace kestal
