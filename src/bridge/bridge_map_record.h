#pragma once
// The bridge's 64 trigger maps: the 20-byte record (trigger, condition, days, then the action field),
// its place in the stored hex image, its list line and the pasted-text check.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kestal::bridge_map {

constexpr int kMapCount = 64;
constexpr int kMapBytes = 20;
constexpr int kMapDigits = kMapBytes * 2;
constexpr int kImageDigits = kMapCount * kMapDigits;  // 2560
constexpr int kActionOffset = 9;

// Entries of the trigger command list: "Off", scenes 1..16, then the two fades.
constexpr int kFadeUpCommand = 17;
constexpr int kFadeDownCommand = 18;
QStringList triggerCommands();

enum class Condition { DayOfWeekOnly = 0, Day = 1, Night = 2, Time = 3 };

// The trigger and condition controls as the window holds them; box texts are read as numbers.
struct MapTrigger {
    bool active = false;
    int room = 0;
    int channel = 0;
    int command = 0;  // index in triggerCommands()
    Condition condition = Condition::DayOfWeekOnly;
    bool earlier = false;
    QString hours = QStringLiteral("00");
    QString minutes = QStringLiteral("00");
    int days = 0;
};

// An empty text, or the box's own name, becomes 2560 zeros; a short one is padded with zeros.
QString padMapImage(const QString& image);
QString mapDigits(const QString& image, int map);
QByteArray mapRecord(const QString& image, int map);
QString withMapDigits(const QString& image, int map, const QString& digits);
// A downloaded image with never-written maps (40 "F") turned into zeros.
QString clearUnwrittenMaps(const QString& image);

// The controls for a record; `current` keeps what the record cannot show.
MapTrigger decodeTrigger(QByteArrayView record, const MapTrigger& current = {});
// The refusal of a time box that holds no number (nothing, letters, "12abc") or one too large to hold;
// nothing when the map can be encoded.
std::optional<QString> timeBoxRefusal(const MapTrigger& trigger);
// The map's 40 digits; a time field out of range (negative too) stores 0.
QString encodeMap(const MapTrigger& trigger, QByteArrayView action);

QString mapListLine(int map, QByteArrayView record);
QStringList mapListLines(const QString& image);

// Pasted text must be exactly 40 hex digits (either case).
bool isMapText(const QString& text);

}  // namespace kestal::bridge_map
