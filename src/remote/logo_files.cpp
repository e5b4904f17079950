/*
 * Reads picture files into opaque pictures, places small ones on the logo, writes the logo back as
 * a bitmap, and keeps each dialog's last folder and filter in a per-user settings file. Opening
 * starts with readLogoPicture(); the size of its result then goes to needsLogoImport(), which
 * decides between placeLogoPicture() and the import. Failures come back as a number with a
 * description, which the caller shows.
 */
#include "logo_files.h"

#include "common/staged_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSettings>

namespace kestal {

namespace {

// Both strings decide where the values are stored: with either one changed, folders and filters
// already remembered are no longer found.
const QString kSettingsApplication = QStringLiteral("Pixwell");
const QString kSettingsGroup = QStringLiteral("ComDiaSettings");

// The formats the editor always opened; anything else Qt could read is still not a picture here.
bool isLogoPictureFormat(const QByteArray& format) {
    static const QList<QByteArray> kFormats = {"bmp", "jpeg", "jpg", "gif", "ico", "cur"};
    return kFormats.contains(format.toLower());
}

LogoPictureFile failed(int number, const QString& description) {
    return {{}, {number, description}};
}

struct DialogKeys {
    QString folder;
    QString filter;
};

DialogKeys keysOf(LogoDialog dialog) {
    if (dialog == LogoDialog::Open)
        return {QStringLiteral("cdOpenDirSetting"), QStringLiteral("cdOpenIndexSetting")};
    return {QStringLiteral("cdSaveAsDirSetting"), QStringLiteral("cdSaveAsIndexSetting")};
}

QSettings userSettings() {
    // QSettings takes this single name as the organization, with no application name. It cannot be
    // copied or moved, so callers rely on the returned object being built directly in their
    // variable.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, kSettingsApplication);
}

}  // namespace

const QList<FileDialogFilter>& logoOpenFilters() {
    static const QList<FileDialogFilter> kFilters = {
        {QStringLiteral("*.ico;*.cur"), QStringLiteral("*.ico;*.cur")},
        {QStringLiteral("Images (*.bmp;*.jpg;*gif;*wmf)"), QStringLiteral("*.bmp;*.jpg;*.gif;*wmf")},
    };
    return kFilters;
}

QString LogoFileError::message() const {
    return QStringLiteral("Error # ") + QString::number(number) + QStringLiteral(" - ") + description;
}

LogoPictureFile readLogoPicture(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return failed(kLogoFileNotFound, QStringLiteral("File not found"));
    // A pipe or a device would keep the reader waiting or reading for ever.
    if (!info.isFile())
        return failed(kLogoFileAccessError, QStringLiteral("Path/File access error"));
    if (!info.isReadable())
        return failed(kLogoFileAccessError, QStringLiteral("Path/File access error"));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // The file's content, not its extension, gives the format: a PNG renamed to .bmp is refused
    // here. Content no reader knows gives an empty format and ends the same way.
    if (!isLogoPictureFormat(reader.format()))
        return failed(kLogoInvalidPicture, QStringLiteral("Invalid picture"));
    const QImage read = reader.read();
    if (read.isNull())
        return failed(kLogoInvalidPicture, QStringLiteral("Invalid picture"));
    // Transparent parts show the black the picture is drawn on.
    QImage picture(read.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.drawImage(0, 0, read);
    // Ended before the return, so that the picture is copied with no painter still at work on it.
    painter.end();
    return {picture, {}};
}

bool needsLogoImport(const QSize& pictureSize) {
    // One side too large is enough: 96 x 48 is placed as it is, 97 x 10 is imported.
    return pictureSize.width() > kLogoWidth || pictureSize.height() > kLogoHeight;
}

LogoImage placeLogoPicture(const QImage& picture) {
    LogoImage image(kLogoUnlit);
    QPainter painter(&image.pixels());
    painter.drawImage(0, 0, picture);
    return image;
}

std::optional<LogoFileError> writeLogoBitmap(const QString& path, const LogoImage& image, QString* warning) {
    // A 32-bit image is written with 24 bits a pixel. Made in memory first: the image writer takes a
    // write the disk cut short for a whole one.
    const QImage pixels = image.image().convertToFormat(QImage::Format_RGB32);
    QBuffer bitmap;
    bitmap.open(QIODevice::WriteOnly);
    pixels.save(&bitmap, "BMP");
    const FilePlacement placed = writeStagedFile(path, bitmap.data());
    // The warning is left untouched on this path; a completed write sets it.
    if (!placed)
        return LogoFileError{kLogoFileAccessError, QStringLiteral("%1: %2").arg(path, placed.reason())};
    if (warning)
        *warning = placed.warning();
    return std::nullopt;
}

QString proposedLogoFileName(const QString& currentPath) {
    // The untitled text has no dot, so a logo without a file yet is proposed as "Created".
    if (!currentPath.contains(QLatin1Char('.')))
        return QStringLiteral("Created");
    // lastIndexOf() gives -1 for a missing separator, so with neither present the whole text is
    // the name. "C:\Logos\Acme.V2.BMP" becomes "acme.v2": only the last extension goes.
    const qsizetype slash =
        std::max(currentPath.lastIndexOf(QLatin1Char('/')), currentPath.lastIndexOf(QLatin1Char('\\')));
    QString name = currentPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name.isEmpty() ? QStringLiteral("Created") : name.toLower();
}

QString folderOfPath(const QString& path) {
    // With no "/" the index is -1 and the result is empty, which rememberedLogoDialog() treats as
    // nothing remembered.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<RememberedDialog> rememberedLogoDialog(LogoDialog dialog) {
    QSettings settings = userSettings();
    settings.beginGroup(kSettingsGroup);
    const DialogKeys keys = keysOf(dialog);
    const QString folder = settings.value(keys.folder).toString();
    bool number = false;
    const int filter = settings.value(keys.filter).toString().toInt(&number);
    // A missing or non-numeric filter leaves number false, so an incomplete pair is dropped whole.
    if (folder.isEmpty() || !number)
        return std::nullopt;
    return RememberedDialog{folder, filter};
}

void rememberLogoDialog(LogoDialog dialog, const QString& chosenPath, int filterNumber) {
    QSettings settings = userSettings();
    settings.beginGroup(kSettingsGroup);
    const DialogKeys keys = keysOf(dialog);
    settings.setValue(keys.folder, folderOfPath(chosenPath));
    settings.setValue(keys.filter, QString::number(filterNumber));
}

}  // namespace kestal
