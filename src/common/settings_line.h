#pragma once
// One setting put into the text of a settings file that may have been written by hand: its line is
// replaced where the file has it, or added to its section (or a new section at the end), and every other
// line, comments and blank lines included, is kept byte for byte.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace kestal {

// `file` with the setting of `sectionLine` ("[Reception]", or empty for a setting outside any section)
// and `keyLine` ("ServiceCode=..."), both in the settings format. Every line of `file` whose key (the
// text before its first '=', blanks around it dropped) is that of `keyLine`, within that section, becomes
// `keyLine`; without one, `keyLine` follows the section's last setting line.
QByteArray withSettingLine(const QByteArray& file, const QByteArray& sectionLine, const QByteArray& keyLine);
// `file` without the setting `key` of `sectionLine`: every line of it goes, every other line is kept.
QByteArray withoutSettingLine(const QByteArray& file, const QByteArray& sectionLine, const QByteArray& key);

// A setting's place and line in the settings format, as the settings' reader takes them back.
struct SettingLine {
    QByteArray sectionLine;  // "[Reception]", empty for a key without a group
    QByteArray key;          // "ServiceCode"
    QByteArray keyLine;      // "ServiceCode=..."
};
// The line of `key` ("Group/key" or "key", each part of letters, digits, '_', '-' and '.') with `value`
// (text, a number or a truth value); nullopt with the reason in `error` for any other key or value.
std::optional<SettingLine> settingLine(const QString& key, const QVariant& value, QString* error);

}  // namespace kestal
