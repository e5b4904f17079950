#pragma once
// One setting put into the text of a settings file that may have been written by hand: its line is
// replaced where the file has it, or added to its section (or a new section at the end), and every other
// line, comments and blank lines included, is kept byte for byte.
#include <QByteArray>

namespace kestal {

// `file` with the setting of `sectionLine` ("[Reception]", or empty for a setting outside any section)
// and `keyLine` ("ServiceCode=..."), both in the settings format. Every line of `file` whose key (the
// text before its first '=', blanks around it dropped) is that of `keyLine`, within that section, becomes
// `keyLine`; without one, `keyLine` follows the section's last setting line.
QByteArray withSettingLine(const QByteArray& file, const QByteArray& sectionLine, const QByteArray& keyLine);

}  // namespace kestal
