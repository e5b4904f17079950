#pragma once
// What the configuration window shows of the remote at the other end of the link and of the firmware
// the maker's web server offers for it.
#include <QString>
#include <QtGlobal>

namespace kestal {

// A firmware version below this is no offer: the upgrade button stays disabled.
inline constexpr qint32 kLowestOfferedRemoteVersion = 10001;

// Version major × 10000 + minor × 100 + revision as " 1.02.03" (one leading blank); a version below
// 1000 as if it had five digits (" 0.02.03").
QString remoteVersionText(qint32 version);

struct RemoteStatusTexts {
    QString status;   // "Detected" or "Not Found"
    QString version;  // "Version " and the version text, or "-"
    QString latest;   // "Latest version = " and the offered version's text, or empty
    bool upgradeOffered = false;
};

// `latest` counts only while the remote is present.
RemoteStatusTexts remoteStatusTexts(bool present, qint32 version, qint32 latest);

}  // namespace kestal
