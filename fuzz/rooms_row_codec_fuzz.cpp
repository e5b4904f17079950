// Feeds arbitrary stored texts (project files come from elsewhere) to every reader of the Rooms row
// encodings and checks that each decoded level, mask, list index and module value stays in its range.
#include "ignore_options.h"
#include "room_editor_rules.h"
#include "rooms_row_codec.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal::rooms;

namespace {

// Aborts instead of using assert, so a broken condition also ends the process in a build with
// NDEBUG, and the fuzzer keeps the input that caused it.
void check(bool condition) {
    if (!condition)
        std::abort();
}

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Both decoders may refuse the text, which is no error. What either accepts has to survive
// encodeSceneLevels and come back the same through decodeSceneLevels, so levels read by the report
// decoder must fit the ordinary encoding too.
void checkLevels(QStringView text) {
    for (const auto& levels : {decodeSceneLevels(text), decodeReportSceneLevels(text)}) {
        if (!levels)
            continue;
        for (const int level : *levels) {
            check(inRange(level, 0, kMaxLevel));
            check(inRange(sceneLevelModuleValue(level), 0, 255));
        }
        check(decodeSceneLevels(encodeSceneLevels(*levels)) == levels);
    }
    // Runs on the raw text even when both decoders refused it: a short or broken text must still
    // come out at full length.
    check(withBridgeLevel(text, 1, 255).size() >= kSceneLevelLength);
}

// Each stored byte is taken to a slider position by the editing and by the programming conversion,
// and that position back to a module byte. The byte may differ from the stored one; it only has to
// stay within 0 to 255.
void checkFadeRates(QStringView text) {
    const auto bytes = decodeFadeRateBytes(text);
    if (!bytes)
        return;
    for (int i = 0; i < kFadeParameters; ++i) {
        // Byte i belongs to the parameter at place i of kFadeParameterOrder, and the upper limit
        // of the position depends on that parameter.
        const FadeParameter parameter = kFadeParameterOrder[i];
        check(inRange((*bytes)[i], 0, 255));
        for (const int position : {fadePositionForEditing(parameter, (*bytes)[i]),
                                   fadePositionForProgramming(parameter, (*bytes)[i])}) {
            check(inRange(position, 0, fadeRange(parameter)));
            check(inRange(fadeModuleValue(parameter, position), 0, 255));
        }
    }
}

// The masks and boxes are read from what roomFlagsOrDefault returns, not from the raw text, so
// that function has to deliver something the readers can take for whatever input.
void checkFlags(QStringView text) {
    const QString flags = roomFlagsOrDefault(text);
    const FlagBoxes boxes = decodeFlagBoxes(flags);
    for (const int box : boxes)
        check(inRange(box, kFlagClear, kFlagGrayed));
    for (const FlagGroup group :
         {FlagGroup::House, FlagGroup::Group, FlagGroup::Programming, FlagGroup::Direct}) {
        for (int entry = 0; entry < kRoomEntries; ++entry) {
            const int mask = flagMask(flags, group, entry);
            check(inRange(mask, 0, kMaxMask));
            check(inRange(ignoreModuleByte(group, mask), 0, 255));
        }
    }
    // Writing unchanged boxes over the same flags must decode to the same boxes, grayed ones
    // included. The size may exceed kRoomFlagLength but not fall below it.
    const QString written = encodeFlagBoxes(flags, boxes);
    check(written.size() >= kRoomFlagLength && decodeFlagBoxes(written) == boxes);
    // The result is not looked at: the call gets the raw text and merely has to return for each
    // box without a crash or a sanitizer report.
    for (int box = 0; box < kFlagBoxes; ++box)
        flagChangeOverwritesIgnoreMasks(text, box);
}

// The Ignore Options window's boxes: decoding stays within the box values, saving decoded boxes back
// changes no box, and boxes without a grayed one make every channel alike under "ALL".
void checkIgnoreOptions(QStringView text) {
    for (int index = kAllChannels; index <= kRoomChannels; ++index) {
        const IgnoreBoxes boxes = decodeIgnoreBoxes(text, index);
        bool grayed = false;
        for (const auto& frame : boxes) {
            for (const int box : frame) {
                // Grayed is a legal value just for the "ALL" index; a single channel's box is
                // either clear or checked.
                check(inRange(box, kFlagClear, index == kAllChannels ? kFlagGrayed : kFlagChecked));
                grayed = grayed || box == kFlagGrayed;
            }
        }
        const QString merged = mergeIgnoreBoxes(text, index, boxes);
        check(merged.size() >= kRoomFlagLength);
        check(decodeIgnoreBoxes(merged, index) == boxes);
        if (index == kAllChannels && !grayed)
            check(ignoreChannelsAlike(merged));
    }
}

void checkLists(QStringView text) {
    const auto powerUp = decodePowerUp(text);
    std::array<int, kRoomEntries> chosen{};
    for (int k = 0; k < kRoomEntries; ++k) {
        // The upper limits differ: entry 0 may hold kPowerUpPerChannel itself, while the other
        // entries are list indexes and end one below the number of choices.
        check(!powerUp[k] ||
              inRange(*powerUp[k], 0, k == 0 ? kPowerUpPerChannel : kChannelPowerUpChoices - 1));
        // An entry that could not be decoded goes on as -1, so the encoder is also tested with
        // missing choices and must still return exactly kPowerUpLength characters.
        chosen[k] = powerUp[k].value_or(-1);
    }
    check(encodePowerUp(chosen, text).size() == kPowerUpLength);
    const auto types = decodeChannelTypes(text);
    for (int k = 0; k < kRoomEntries; ++k) {
        check(!types[k] || inRange(*types[k], 0, k == 0 ? kChannelTypePerChannel : kChannelTypeChoices - 1));
        check(withChannelType(text, k, types[k].value_or(-1)).size() == kChannelTypesLength);
    }
    const ChannelEnable enable = decodeChannelEnable(text);
    // The two halves are compared differently: notOnSmartRemote after a second decoding, the
    // enable mask directly against the one read from the original text.
    check(decodeChannelEnable(encodeChannelEnable(enable)).notOnSmartRemote == enable.notOnSmartRemote);
    check(channelEnableMask(encodeChannelEnable(enable)) == channelEnableMask(text));
    if (const auto roomType = decodeRoomType(text))
        check(inRange(*roomType, 0, int(roomTypeChoices().size()) - 1));
    if (const auto option = decodeSceneOptions(text))
        check(inRange(*option, 0, int(sceneOptionChoices().size()) - 1));
    if (const auto line = roomAddressLine(text))
        check(inRange(line->room, 0, kMaxRoomNumber) && line->line.startsWith(QLatin1String("ro ")) &&
              !line->line.contains(u'\r'));
}

}  // namespace

// Invalid UTF-8 becomes replacement characters, so the readers also meet text outside ASCII. The
// five checks share nothing but this unchanged text, and their order does not matter.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkLevels(text);
    checkFadeRates(text);
    checkFlags(text);
    checkIgnoreOptions(text);
    checkLists(text);
    return 0;
}
