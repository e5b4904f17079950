#include "make_hex_job.h"

#include "common/message_box.h"
#include "common/settings.h"
#include "common/windows1252.h"
#include "firmware_definitions.h"

#include <QFile>
#include <QFileInfo>

namespace kestal {

namespace {

constexpr qsizetype kMinFileNameLength = 6;
constexpr qint64 kMaxDefinitionsBytes = 1 << 20;
const QString kMessageTitle = QStringLiteral("MKHEX");
const QString kHexSuffix = QStringLiteral(".hex");

const QString kBridgeSwitch = QStringLiteral("/BR");
const QString kDmxSwitch = QStringLiteral("/DMX");
const QString kBoot1KSwitch = QStringLiteral("/B1K");
const QString kBoot2KSwitch = QStringLiteral("/B2K");
const QString kMakeHexSwitch = QStringLiteral("/MKHEX");

std::optional<QString> readTextFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromWindows1252(file.read(kMaxDefinitionsBytes));
}

// Reads the version of one definitions file into `options`; false when the file cannot be read.
bool readVersion(MakeHexOptions& options, const QString& path,
                 std::optional<QString> (*versionOf)(QStringView)) {
    const std::optional<QString> text = readTextFile(path);
    if (!text) {
        options.unreadableDefinitions = path;
        return false;
    }
    if (const std::optional<QString> version = versionOf(*text))
        options.versionText = *version;
    return true;
}

int fail(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Critical, kMessageTitle);
    return 1;
}

}  // namespace

QString bridgeDefinitionsPath() {
    return setting(QString::fromLatin1(kBridgeDefinitionsKey),
                   QStringLiteral("C:/Development/Firmware/Wired/canBridge/versions.def"))
        .toString();
}

QString dmxDefinitionsPath() {
    return setting(QString::fromLatin1(kDmxDefinitionsKey),
                   QStringLiteral("C:/Development/Firmware/Wired/canDMX/canDMX.def"))
        .toString();
}

MakeHexOptions scanMakeHexWords(const QStringList& words) {
    MakeHexOptions options;
    for (const QString& word : words) {
        if (word == kBoot2KSwitch) {
            options.bootBlock2K = true;
            options.bootBlock1K = false;
        } else if (word == kBoot1KSwitch) {
            options.bootBlock1K = true;
            options.bootBlock2K = false;
        } else if (word == kBridgeSwitch) {
            if (!readVersion(options, bridgeDefinitionsPath(), bridgeVersionText))
                return options;
        } else if (word == kDmxSwitch) {
            if (!readVersion(options, dmxDefinitionsPath(), dmxVersionText))
                return options;
        } else if (word != kMakeHexSwitch && word.size() >= kMinFileNameLength) {
            options.hexFile = word;
            options.hexFile.remove(u'"');
        }
    }
    return options;
}

QString versionedHexFileName(const QString& hexFile, const QString& versionText) {
    if (versionText.isEmpty() || !hexFile.endsWith(kHexSuffix))
        return QString();
    return hexFile.left(hexFile.size() - kHexSuffix.size()) + versionText + kHexSuffix;
}

int runMakeHex(const QStringList& words, const FirmwareBatchWindowFactory& firmwareWindow) {
    const MakeHexOptions options = scanMakeHexWords(words);
    if (!options.unreadableDefinitions.isEmpty())
        return fail(
            QStringLiteral("The definitions file '%1' cannot be read.").arg(options.unreadableDefinitions));
    if (options.hexFile.isEmpty())
        return 1;
    QString hexFile = options.hexFile;
    if (!QFileInfo(hexFile).isFile())
        return fail(QStringLiteral("The hex file '%1' cannot be found.").arg(hexFile));
    const QString versioned = versionedHexFileName(hexFile, options.versionText);
    if (!versioned.isEmpty()) {
        // The file is moved only onto a free name: a file the user did not name is never replaced.
        if (QFileInfo::exists(versioned) || QFileInfo(versioned).isSymLink())
            return fail(
                QStringLiteral("The file '%1' already exists; it is not overwritten.").arg(versioned));
        if (!QFile::rename(hexFile, versioned))
            return fail(
                QStringLiteral("The hex file '%1' cannot be renamed to '%2'.").arg(hexFile, versioned));
        hexFile = versioned;
    }
    const std::unique_ptr<FirmwareBatchWindow> window = firmwareWindow ? firmwareWindow() : nullptr;
    if (!window)
        return fail(
            QStringLiteral("The firmware window is not part of this program yet; '%1' was not scrambled.")
                .arg(hexFile));
    window->prepare(hexFile, options.bootBlock1K, options.bootBlock2K);
    window->checkFile();
    // A file whose checksum trailer already matches shows more than "Data Loaded" and is left alone.
    if (window->statusText() != QStringLiteral("Data Loaded") ||
        window->recordLineCount() <= kMinRecordLinesScrambled)
        return 0;
    // A copy would certify the damaged records with a matching trailer.
    if (window->crcErrorCount() > 0)
        return fail(
            QStringLiteral("The hex file '%1' has records with wrong checksums; it was not scrambled.")
                .arg(hexFile));
    return window->encryptFile() ? 0 : 1;
}

}  // namespace kestal
