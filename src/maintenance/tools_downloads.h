#pragma once
// The link window's download tools: its download client (the program-wide one the web upgrade window
// checks before it starts) and its developer buttons "get update", "Get Latest Version" and "upgrade".
#include <QString>
#include <functional>

namespace kestal {

class DownloadClient;
class Downloader;

// The link window's download client.
DownloadClient& toolsDownloadClient();

// "get update": downloads the upgrade program through the link window's download control; progress
// and completion are only shown.
void getUpdateClicked();
// "Get Latest Version": the version check, errors shown, nothing offered.
void getLatestVersionClicked();
// "upgrade": downloads the upgrade program with its signature through the download client as
// "kivoUpgrade", refuses an error page, verifies it and starts it.
void developerUpgradeClicked();

// Where the developer buttons' progress text goes (the link window's label "lblProgress").
void setToolsProgressDisplay(std::function<void(const QString&)> display);

}  // namespace kestal
