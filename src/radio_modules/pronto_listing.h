#pragma once
// The Pronto hex listing of the RC5 codes an infra-red receiver acts on, for the chosen settings. A
// multi-room listing is built one room at a time so the window can stay responsive in between.
#include <QString>
#include <QStringView>
#include <array>

namespace kestal::radio {

inline constexpr int kIrCommandSlots = 7;  // Off, Scene 1 … 4, Fade Up, Fade Down
inline constexpr int kRc5Systems = 32;
inline constexpr int kRc5Commands = 64;

struct ProntoSettings {
    int modeIndex = 0;       // 0 single room, 1 two rooms, 2 four rooms
    int incrementIndex = 0;  // 0 "1", 1 "4", 2 "30/32"
    int system = 0;          // RC5 system 0..31
    std::array<int, kIrCommandSlots> commands{};
    int roomBase = 0;  // the main window's room number, for the headings only
};

// "5000007300000001" + system + command, four upper-case hex digits each (the last four, so -1 is FFFF).
QString prontoCode(int system, int command);
// A piece of the listing: padded with blanks to `width` (longer text stays whole), CR LF when endLine.
QString prontoPiece(QStringView text, int width, bool endLine);
// The command's name in the multi-room listing; empty for commands that give no line.
QString multiRoomCommandName(int command);

// Room positions of a multi-room listing (0 for single room) and its progress maximum (128 × m).
int prontoRoomPositions(int modeIndex);
int prontoProgressMaximum(int modeIndex);
// Number in the heading of room position k (1-based).
int prontoRoomHeadingNumber(int roomBase, int incrementIndex, int position);

// The whole single-room listing, or the two heading lines of a multi-room one.
QString prontoListingHead(const ProntoSettings& settings);
// The heading block and the 57 code lines of room position k.
QString prontoRoomBlock(const ProntoSettings& settings, int position);
// Everything at once.
QString prontoListing(const ProntoSettings& settings);

inline constexpr char16_t kProntoStaleNotice[] =
    u"Settings changed.\r\nPress Refresh Button to recalculate values.";

}  // namespace kestal::radio
