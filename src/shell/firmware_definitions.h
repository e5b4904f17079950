#pragma once
// The firmware version a developer's definitions file declares, read for the versioned name of a
// firmware file: the bridge's version string, or the DMX gateway's three version numbers.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace kestal {

// Splits at single blanks into at most `maxWords` words, the last keeping the rest of the text. Two
// blanks in a row give an empty word between them.
QStringList splitWords(QStringView text, int maxWords);

// The lines of a text file's contents (CR LF, LF or CR each end a line).
QStringList textLines(QStringView text);

// A bridge definitions text: the third word of the last line whose second word is "versionStr", with
// its double quotes and dots removed ("1.02.03" in quotes gives 10203). None when no line declares it.
std::optional<QString> bridgeVersionText(QStringView fileText);

// A DMX gateway definitions text: its "#define VERSIONMAJ / VERSIONMIN / VERSIONREV <value>" lines
// (hexadecimal 0x values allowed) give major, minor and revision joined as plain numbers ("123").
// None unless exactly three such definitions were found.
std::optional<QString> dmxVersionText(QStringView fileText);

}  // namespace kestal
