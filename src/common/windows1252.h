#pragma once
// The devices and the stored texts use the Windows-1252 character set. Qt's codecs cannot be relied on
// for codes 128 to 159, so the conversion is our own table.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kestal {

QChar windows1252ToUnicode(uchar code);
// Characters without a Windows-1252 code become '?'.
char unicodeToWindows1252(QChar c);

QString fromWindows1252(QByteArrayView bytes);
QByteArray toWindows1252(QStringView text);

}  // namespace kestal
