#pragma once
// Pictures of every window as the user sees it, for developers to look at: the program started with
// the environment variable below saves one PNG per window view (window_gallery.h) into that folder
// once its start-up is done, and ends.
#include "common/staged_file.h"

#include <QString>

class QWidget;

namespace kestal {

inline constexpr char kWindowPicturesVariable[] = "KESTAL_WINDOW_PICTURES";

// Saves a PNG of the window as shown under `path`, which keeps its old file unless the whole picture
// reached the disk.
FilePlacement saveWindowPicture(QWidget& window, const QString& path);

// Saves "<view>.png" for every window view into `folder` (created when missing). Returns the exit
// status: 0 when every picture was saved (also when one's safety on a power loss is not assured, which
// is said on standard error).
int saveWindowPictures(const QString& folder);

}  // namespace kestal
