/*
 * Runs the program's command-line mode that makes a scrambled copy of a firmware hex file. The
 * words are scanned into options, the file may be renamed to carry a version read from a
 * definitions file, and a firmware window supplied by the caller then checks it and writes the
 * copy. Each step can end the run with a status code and a reason on standard error, and some also
 * show a message box. The copy is written last, after all the checks have passed.
 */
#include "make_hex_job.h"

#include "common/message_box.h"
#include "common/settings.h"
#include "common/windows1252.h"
#include "firmware_definitions.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace kestal {

namespace {

constexpr qsizetype kMinFileNameLength = 6;
// 1 << 20 is 1,048,576 bytes. Text beyond that is not read, so a version has to stand within it.
constexpr qint64 kMaxDefinitionsBytes = 1 << 20;
const QString kMessageTitle = QStringLiteral("MKHEX");
const QString kHexSuffix = QStringLiteral(".hex");
const QString kDataLoaded = QStringLiteral("Data Loaded");

const QString kBridgeSwitch = QStringLiteral("/BR");
const QString kDmxSwitch = QStringLiteral("/DMX");
const QString kBoot1KSwitch = QStringLiteral("/B1K");
const QString kBoot2KSwitch = QStringLiteral("/B2K");
const QString kMakeHexSwitch = QStringLiteral("/MKHEX");

std::optional<QString> readTextFile(const QString& path) {
    // Directories and devices are turned away before opening. No value means that the file could
    // not be read, while an empty file gives an empty text.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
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
    // A readable file without a version is not an error: versionText keeps what it had, and if
    // that is empty the hex file is not renamed.
    if (const std::optional<QString> version = versionOf(*text))
        options.versionText = *version;
    return true;
}

// No scrambled copy: why, on standard error, for a developer who runs the mode from a script.
int noCopy(int status, const QString& why) {
    QTextStream(stderr) << kMessageTitle << ": " << why << Qt::endl;
    // Hands the status back so that a caller can report and return in one statement.
    return status;
}

// For failures the user should see: the box has to be dismissed before the reason reaches standard
// error and the run ends.
int fail(const QString& text) {
    showMessage(text, MessageButtons::Ok, MessageIcon::Critical, kMessageTitle);
    return noCopy(kMakeHexFailed, text);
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

// Switches match by exact case and the last one wins: "/B1K /B2K" leaves only the 2K flag set. An
// unreadable definitions file ends the scan at once, so the words after it are not looked at; the
// caller tests for that first.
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

// "panel.hex" with version "12" gives "panel12.hex". The suffix is compared by case, so
// "PANEL.HEX" gives an empty result, which the caller takes to mean that no renaming is wanted.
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
    // Nothing to show: the mode ends at once.
    if (options.hexFile.isEmpty())
        return noCopy(
            kMakeHexFailed,
            QStringLiteral("No hex file named (a name of at least 6 characters); nothing was scrambled."));
    QString hexFile = options.hexFile;
    if (!QFileInfo::exists(hexFile))
        return fail(QStringLiteral("The hex file '%1' cannot be found.").arg(hexFile));
    // A pipe or device would keep the check reading for ever.
    if (!QFileInfo(hexFile).isFile())
        return fail(QStringLiteral("The hex file '%1' is not a regular file.").arg(hexFile));
    const QString versioned = versionedHexFileName(hexFile, options.versionText);
    if (!versioned.isEmpty()) {
        // The file is moved only onto a free name: a file the user did not name is never replaced.
        if (QFileInfo::exists(versioned) || QFileInfo(versioned).isSymLink())
            return fail(
                QStringLiteral("The file '%1' already exists; it is not overwritten.").arg(versioned));
        // The renaming comes before the content is checked, so a file refused further down already
        // carries its new name, and the messages from here on use it.
        if (!QFile::rename(hexFile, versioned))
            return fail(
                QStringLiteral("The hex file '%1' cannot be renamed to '%2'.").arg(hexFile, versioned));
        hexFile = versioned;
    }
    // The factory itself may be empty or may return nothing; both end in the same message.
    const std::unique_ptr<FirmwareBatchWindow> window = firmwareWindow ? firmwareWindow() : nullptr;
    if (!window)
        return fail(
            QStringLiteral("The firmware window is not part of this program yet; '%1' was not scrambled.")
                .arg(hexFile));
    // The file and boot block choice have to be set before the check, and the status text is read
    // only after it.
    window->prepare(hexFile, options.bootBlock1K, options.bootBlock2K);
    window->checkFile();
    const QString status = window->statusText();
    // A file whose checksum trailer already matches shows more than "Data Loaded" and is left alone.
    if (status.startsWith(kDataLoaded) && status != kDataLoaded)
        return noCopy(
            kMakeHexTrailerMatches,
            QStringLiteral(
                "The hex file '%1' already carries its matching checksum trailer; it was not scrambled.")
                .arg(hexFile));
    if (status != kDataLoaded)
        return noCopy(kMakeHexFailed,
                      QStringLiteral("The hex file '%1' did not pass the check (%2); it was not scrambled.")
                          .arg(hexFile, status));
    // A copy would certify the damaged records with a matching trailer.
    if (window->crcErrorCount() > 0) {
        const QString why =
            QStringLiteral("The hex file '%1' has records with wrong checksums; it was not scrambled.")
                .arg(hexFile);
        // Does by hand what fail() does, because this case needs its own status in place of
        // kMakeHexFailed.
        showMessage(why, MessageButtons::Ok, MessageIcon::Critical, kMessageTitle);
        return noCopy(kMakeHexWrongChecksums, why);
    }
    // A file with exactly the limit of record lines is refused too; it needs at least one more.
    if (window->recordLineCount() <= kMinRecordLinesScrambled)
        return noCopy(
            kMakeHexTooFewLines,
            QStringLiteral("The hex file '%1' has %2 record lines, not more than %3; it was not scrambled.")
                .arg(hexFile)
                .arg(window->recordLineCount())
                .arg(kMinRecordLinesScrambled));
    if (!window->encryptFile())
        return noCopy(kMakeHexFailed,
                      QStringLiteral("The scrambled copy of '%1' was not written.").arg(hexFile));
    return kMakeHexScrambled;
}

}  // namespace kestal
