#pragma once
// The logo editor's files: pictures opened into the 96 x 48 image, the image saved as a bitmap, the name
// Save As proposes, and the folder and filter each of its two dialogs remembers per user.
#include "common/file_dialog.h"
#include "logo_image.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <optional>

namespace kestal {

inline const QString kUntitledLogo = QStringLiteral("Untitled");
inline const QString kSaveLogoQuestion = QStringLiteral("Save Current Edited Icon?");
inline const QString kSaveLogoQuestionTitle = QStringLiteral("Save As");
inline const QString kLogoSaveFilter = QStringLiteral("Bitmaps (*.bmp)");
// The Open dialog's filters, labelled as the editor always labelled them.
const QList<FileDialogFilter>& logoOpenFilters();

// The fixed number of each kind of failure, shown as "Error # <number> - <description>".
inline constexpr int kLogoFileNotFound = 53;
inline constexpr int kLogoFileAccessError = 75;
inline constexpr int kLogoInvalidPicture = 481;
inline constexpr int kLogoDialogFailed = 32765;

struct LogoFileError {
    int number = 0;
    QString description;
    QString message() const;
};

// A picture file as read: the picture in 32-bit colour with transparent parts black, or why not.
struct LogoPictureFile {
    QImage picture;
    LogoFileError error;
    bool ok() const { return !picture.isNull(); }
};

// Reads a bitmap, JPEG, GIF, icon or cursor file; any other content is not a picture here.
LogoPictureFile readLogoPicture(const QString& path);
// A picture wider than 96 or taller than 48 pixels goes through the import.
bool needsLogoImport(const QSize& pictureSize);
// A picture that fits, drawn at the top left of a black image.
LogoImage placeLogoPicture(const QImage& picture);
// Writes the image as a 24-bit bitmap, whole or not at all: a failed save leaves an earlier file as it was.
// A bitmap in place whose folder the system refused to sync is written: `warning` then takes the words
// that say so (empty otherwise).
std::optional<LogoFileError> writeLogoBitmap(const QString& path, const LogoImage& image,
                                             QString* warning = nullptr);

// "Created", or the lower-cased name of the current file without folder and extension.
QString proposedLogoFileName(const QString& currentPath);
// The folder of a path, up to and including its last "/".
QString folderOfPath(const QString& path);

// The per-user store of the two dialogs' last folder and filter (the filter numbered from 1).
enum class LogoDialog { Open, SaveAs };
struct RememberedDialog {
    QString folder;
    int filterNumber = 1;
};
// The pair, only when both values are there and not empty.
std::optional<RememberedDialog> rememberedLogoDialog(LogoDialog dialog);
void rememberLogoDialog(LogoDialog dialog, const QString& chosenPath, int filterNumber);

}  // namespace kestal
