// The map-template table and its nine built-in templates: seven wall plates and two curtain units.
#include "map_template_upkeep.h"
#include "project_tables.h"

#include <utility>

namespace kestal::schema {

namespace {

// A whole map is 24 times 40, or 960 hex digits, which is 480 bytes. Both numbers enter every
// position computed in mapImage, so changing either one moves the entries of all templates.
constexpr int kMapEntries = 24;
constexpr int kEntryDigits = 40;
// Each type text is written once and used for all templates of that type. The wall-plate text is
// also handed to the upkeep step, which therefore gets exactly the text the seven wall plates
// carry.
const QString kWallPlate = QStringLiteral("WALLPLATE");
const QString kCurtainUnit = QStringLiteral("ZICUB");

// A template's map: 24 entries of 20 bytes as hex digits; entries not listed are all zero.
QString mapImage(const QList<std::pair<int, QString>>& entries) {
    // Starting from a full-length zero image means that a template lists only the entries it uses,
    // and an empty list gives 960 zeros.
    QString image = repeated(QLatin1Char('0'), kMapEntries * kEntryDigits);
    // Entry n starts at digit n times 40: entry 1 at 40, entry 12 at 480 and entry 23, the last,
    // at 920. Each listed text must be exactly 40 digits long, because replace takes out 40 and
    // puts in whatever it is given; a shorter or longer text would shift all entries after it and
    // change the image length. Indexes must stay within 0 to 23. If an index is listed twice, the
    // later text wins, since the list is applied in order.
    for (const auto& [index, digits] : entries)
        image.replace(index * kEntryDigits, kEntryDigits, digits);
    return image;
}

// Wall plates share entries 12 and 18.
QString wallPlateImage(QList<std::pair<int, QString>> entries) {
    // Like the listed entries, this text must be 40 digits long. It is placed at digits 480 to 519
    // for entry 12 and at 720 to 759 for entry 18.
    const QString shared = QStringLiteral("000000000000000000040000FF00000000000000");
    // The list is passed by value, so appending here does not change the caller's. The shared
    // entries come last and would replace an entry 12 or 18 given by a template; the wall plates
    // below list entries no higher than 9.
    entries.append({12, shared});
    entries.append({18, shared});
    return mapImage(entries);
}

// Builds the whole list anew on each call. The fields of a template are filled by position: its
// name, a short code, its type, its description and its map image. Nearly all of them are plain
// strings, so two swapped ones would still compile. The wall plates go through wallPlateImage and
// so receive the shared entries; the two curtain units call mapImage directly, which leaves
// entries 12 and 18 zero. The curtain units have no short code and pass an empty string in its
// place.
QList<MapTemplate> builtInTemplates() {
    // The nine names all differ, even where two templates are alike apart from a prefix. The wall
    // plates list entries 0 to 6, or 0 to 9 for the two ten-button ones, and the curtain units 0
    // to 4. The two curtain units have the same map except in entries 1 and 3, where the digits 30
    // and 32 change places, so an edit to one of them usually concerns the other as well.
    return {
        {QStringLiteral("QPM020 - Standard 2 Button"), QStringLiteral("QPM020"), kWallPlate,
         QStringLiteral("1 Scene and Off"),
         wallPlateImage({{0, QStringLiteral("0004000004363E00005BFF003101010000000000")},
                         {1, QStringLiteral("00100000103E3E00005BFF003101000000000000")},
                         {2, QStringLiteral("00080000083E3E00001BFF003101030000000000")},
                         {3, QStringLiteral("00100000103E3E00001BFF003101040000000000")},
                         {4, QStringLiteral("00200000203E3E00001BFF003101000000000000")},
                         {5, QStringLiteral("84000000003E3E000517FF003200000000000000")},
                         {6, QStringLiteral("90000000003E3E000517FF003201000000000000")}})},
        {QStringLiteral("QPM030 - Standard 3 Button"), QStringLiteral("QPM030"), kWallPlate,
         QStringLiteral(
             "3 button curtain/blind controller. No leds active. Raise  Stop  Lower of local room"),
         wallPlateImage({{0, QStringLiteral("8004000000363E000057FF003280000000000000")},
                         {1, QStringLiteral("8008000000363E00005BFF003101000000000000")},
                         {2, QStringLiteral("8010000000363E000057FF003281000000000000")},
                         {3, QStringLiteral("00100000103E3E00001BFF003101040000000000")},
                         {4, QStringLiteral("00200000203E3E00001BFF003101000000000000")},
                         {5, QStringLiteral("84000000003E3E000517FF003200000000000000")},
                         {6, QStringLiteral("90000000003E3E000517FF003201000000000000")}})},
        {QStringLiteral("QPM060 - Standard 6 Button"), QStringLiteral("QPM060"), kWallPlate,
         QStringLiteral(
             "6 button curtain/blind controller  no leds active. Raise  Stop  Lower of local room on "
             "left hand side set. Raise  Stop  Lower of remote room on right hand side set."),
         wallPlateImage({{0, QStringLiteral("8004000000363E000057FF003280000000000000")},
                         {1, QStringLiteral("8008000000363E00005BFF003101000000000000")},
                         {2, QStringLiteral("8010000000363E000057FF003281000000000000")},
                         {3, QStringLiteral("8400000000363E0000547B003280000000000000")},
                         {4, QStringLiteral("8800000000363E0000587B003101000000000000")},
                         {5, QStringLiteral("9000000000363E0000547B003281000000000000")},
                         {6, QStringLiteral("90000000003E3E000517FF003201000000000000")}})},
        {QStringLiteral("QPM070 - Standard 7 Button"), QStringLiteral("QPM070"), kWallPlate,
         QStringLiteral("4 Scenes and Off with master raise and lower."),
         wallPlateImage({{0, QStringLiteral("0002000002363E00005BFF003101010000000000")},
                         {1, QStringLiteral("00040000043E3E00005BFF003101020000000000")},
                         {2, QStringLiteral("00080000083E3E00005BFF003101030000000000")},
                         {3, QStringLiteral("00100000103E3E00005BFF003101040000000000")},
                         {4, QStringLiteral("00200000203E3E00005BFF003101000000000000")},
                         {5, QStringLiteral("84000000003E3E000557FF003200000000000000")},
                         {6, QStringLiteral("90000000003E3E000557FF003201000000000000")}})},
        {QStringLiteral("QPM071 - 7 Button Audio Plate"), QStringLiteral("QPM071"), kWallPlate,
         QStringLiteral(
             "7 Button Audio Plate. After loading the profile  click the 'Find Devices' button  check "
             "the 'Update All Plates' check and select thedevice from the list."),
         wallPlateImage({{0, QStringLiteral("0002000000363E000063E8014000000000000300")},
                         {1, QStringLiteral("0004000000363E000063E8014000000000000500")},
                         {2, QStringLiteral("0008000000363E000063E8014000000000000100")},
                         {3, QStringLiteral("0010000000363E000063E8014000000000000400")},
                         {4, QStringLiteral("0020000000363E000063E8014000000000000200")},
                         {5, QStringLiteral("0400000000363E000063E8014000000000000700")},
                         {6, QStringLiteral("1000000000363E000063E8014000000000000800")}})},
        {QStringLiteral("QPM100 - Standard 10 Button"), QStringLiteral("QPM100"), kWallPlate,
         QStringLiteral("7 Scenes and Off with master raise and lower."),
         wallPlateImage({{0, QStringLiteral("0002000002363E00005BFF003101010000000000")},
                         {1, QStringLiteral("00040000043E3E00005BFF003101020000000000")},
                         {2, QStringLiteral("00080000083E3E00005BFF003101030000000000")},
                         {3, QStringLiteral("00100000103E3E00005BFF003101040000000000")},
                         {4, QStringLiteral("0200000200363E00005BFF003101050000000000")},
                         {5, QStringLiteral("0400000400363E00005BFF003101060000000000")},
                         {6, QStringLiteral("0800000800363E00005BFF003101070000000000")},
                         {7, QStringLiteral("00200000203E3E00005BFF003101000000000000")},
                         {8, QStringLiteral("90000000003E3E000557FF003200000000000000")},
                         {9, QStringLiteral("A0000000003E3E000557FF003201000000000000")}})},
        {QStringLiteral("QPM101 - Custom 10 Button"), QStringLiteral("QPM101"), kWallPlate,
         QStringLiteral("4 Scenes and off with master raise and lower plus open and close curtains/blinds. "
                        "Zodazivu controls local room. Curtains set to control remote room. H not used."),
         wallPlateImage({{0, QStringLiteral("0002000002863E00005BFF003101010000000000")},
                         {1, QStringLiteral("0004000004863E00005BFF003101020000000000")},
                         {2, QStringLiteral("0008000008863E00005BFF003101030000000000")},
                         {3, QStringLiteral("0010000010863E00005BFF003101040000000000")},
                         {4, QStringLiteral("0020000020863E00005BFF003101000000000000")},
                         {5, QStringLiteral("8200000000863E000557FF003200000000000000")},
                         {6, QStringLiteral("8400000000863E000557FF003201000000000000")},
                         {7, QStringLiteral("08000000008800000047FF00FF00000000000000")},
                         {8, QStringLiteral("9000001000B0000005547B003200000000000000")},
                         {9, QStringLiteral("A000002000B0000005547B003201000000000000")}})},
        {QStringLiteral("Standard 3 Button"), QString(), kCurtainUnit,
         QStringLiteral("Standard 2 button plate.  Up, Stop and Down."),
         mapImage({{0, QStringLiteral("000000143EB63E00005BFF0031000100A2000000")},
                   {1, QStringLiteral("1B7F003000A20000005BFF00310002009F000000")},
                   {2, QStringLiteral("1B7F001000A20000005BFF00310003009F000000")},
                   {3, QStringLiteral("1B7F003200A60000005BFF00310004009F000000")},
                   {4, QStringLiteral("1B7F001000A2000000580000310000009F000000")}})},
        {QStringLiteral("Reverse 3 Button"), QString(), kCurtainUnit,
         QStringLiteral("Reversed 2 button plate.  Up, Stop and Down."),
         mapImage({{0, QStringLiteral("000000143EB63E00005BFF0031000100A2000000")},
                   {1, QStringLiteral("1B7F003200A20000005BFF00310002009F000000")},
                   {2, QStringLiteral("1B7F001000A20000005BFF00310003009F000000")},
                   {3, QStringLiteral("1B7F003000A60000005BFF00310004009F000000")},
                   {4, QStringLiteral("1B7F001000A2000000580000310000009F000000")}})},
    };
}

}  // namespace

QList<TableSchema> mapTemplateTables() {
    // Two options are set away from what a description with only a name would have. They belong to
    // this table alone and do not affect the templates.
    TableSchema table{
        .name = QStringLiteral("canPlateMaps"), .appendsFirstColumn = false, .dropsPrimaryKeyIndex = true};
    // The longest built-in name has 29 characters, so it fits the declared 32, but a new name has
    // little room. A map of 960 digits is far beyond the 255 of the widest text column here and is
    // therefore kept in a memo column. The short code of a template has no column of its own.
    table.columns = {textColumn(QStringLiteral("mapName"), 32),
                     textColumn(QStringLiteral("mapDescription"), 255), memoColumn(QStringLiteral("MapData")),
                     textColumn(QStringLiteral("MapType"), 16)};
    // The upkeep step takes the place of the simple default-row steps used for other tables. It
    // receives the full template list, two further names and the wall-plate type. Those two names
    // are the names of the seven-button wall plates without their code prefix, and neither is the
    // name of a built-in template.
    table.seeding = {std::make_shared<MapTemplateUpkeep>(
        builtInTemplates(),
        QStringList{QStringLiteral("Standard 7 Button"), QStringLiteral("7 Button Audio Plate")},
        kWallPlate)};
    // A list with one element, so that this function returns the same type as the others that
    // supply tables.
    return {table};
}

}  // namespace kestal::schema
