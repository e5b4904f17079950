#pragma once
// The remote configuration window over a loaded main window, for tests of "Upload": gathered lists made
// to measure, the house box, the click, and what the progress dialog and the windows show afterwards.
#include "main_window_fixture.h"
#include "remote_config_lists.h"

#include <QList>
#include <initializer_list>
#include <utility>

namespace kestal {
class KvhhWindow;
class UploadingDialog;
}  // namespace kestal

namespace kestal::test {

// Block numbers of inclusive ranges, in the order given.
QList<int> blockRanges(std::initializer_list<std::pair<int, int>> ranges);

// Lists of the given sizes: room k (from 1) "Room k" of type 64; channel, scene and button entries
// spread over the rooms, each named after its index.
RemoteConfigLists listsOfSizes(int rooms, int channels, int scenes, int buttons);

class RemoteWindowFixture : public MainWindowFixture {
  protected:
    RemoteWindowFixture();
    ~RemoteWindowFixture() override;

    // Loads the main window and opens "KVH Smart Configuration" from its menu. Unless `remoteDetected`,
    // the window loads without the remote (so nothing is fetched from the web); it counts as detected
    // afterwards either way.
    KvhhWindow* openWindow(bool remoteDetected = false);
    void setHouseText(const QString& text);
    QString houseText() const;
    // Clicks "Upload".
    void upload();
    UploadingDialog* uploading() const;
    // Both windows are enabled and the progress dialog is hidden.
    void expectRestored() const;

    KvhhWindow* window = nullptr;
};

}  // namespace kestal::test
