#pragma once
// What the remote's windows reach in other parts of the program: the web version check, and the logo
// editor. The program sets them where it is assembled; unset, the window shows no latest version and
// "Logo Edit" stays disabled.
#include <QtGlobal>
#include <functional>

namespace kestal {

struct RemoteSeams {
    // Refreshes the latest versions from the maker's version list without the program-version messages
    // (the web check's fetch-only mode). Reports its own failures and keeps the known versions then.
    std::function<void()> checkLatestVersions;
    // The latest remote firmware version the version list offers, 0 until known.
    std::function<qint32()> latestRemoteVersion;
    // Shows the logo editor "frmLogoEdit".
    std::function<void()> showLogoEditor;
};

RemoteSeams& remoteSeams();

}  // namespace kestal
