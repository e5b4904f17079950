#pragma once
// The developer mode "/MKHEX <hex file> [/B1K|/B2K] [/BR|/DMX]": gives a firmware hex file the version
// its definitions file declares, then has the firmware window check it and write its scrambled copy.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kestal {

// Settings naming the definitions files the version is read from.
inline constexpr char kBridgeDefinitionsKey[] = "Firmware/BridgeDefinitions";
inline constexpr char kDmxDefinitionsKey[] = "Firmware/DmxDefinitions";
QString bridgeDefinitionsPath();
QString dmxDefinitionsPath();

// A checked file is scrambled only when it has more record lines than this.
inline constexpr int kMinRecordLinesScrambled = 800;

struct MakeHexOptions {
    bool bootBlock1K = true;
    bool bootBlock2K = false;
    QString hexFile;  // empty: no file named
    QString versionText;
    // A definitions file that could not be read (the scan stops there).
    QString unreadableDefinitions;
};

// Scans the words in order: "/B1K" and "/B2K" choose the boot block, "/BR" and "/DMX" read the version
// from their definitions file, and a word of at least 6 characters that is none of the switches is
// the hex file (its double quotes removed). Switches are compared in exact case.
MakeHexOptions scanMakeHexWords(const QStringList& words);

// "<name without .hex><version>.hex" for a file ending in ".hex" when there is a version text;
// otherwise empty (the file keeps its name).
QString versionedHexFileName(const QString& hexFile, const QString& versionText);

// What the developer mode needs of the firmware window.
class FirmwareBatchWindow {
  public:
    virtual ~FirmwareBatchWindow() = default;
    // Shows the window set up for scrambling: "1K Boot Block" (chkBBsize) and "2K Boot Block"
    // (chkBlk2K) ticked as asked; those two boxes, "Encrypt" (Command4) and "Upgrade Bridge"
    // (cmdUpgradeBridge) shown; "Upgrade All Similar Devices" (chkUpgradeAll), "Upgrade" (Command2) and
    // "Start Upgrade" (cmdUpgradeCan) hidden; the file box (Text1) holding `hexFile`.
    virtual void prepare(const QString& hexFile, bool bootBlock1K, bool bootBlock2K) = 0;
    // Reads and checks the file named in the file box.
    virtual void checkFile() = 0;
    // The status box (Text3), and the record lines and records with wrong checksums the check counted
    // (Text2 elements 1 and 2).
    virtual QString statusText() const = 0;
    virtual int recordLineCount() const = 0;
    virtual int crcErrorCount() const = 0;
    // Writes the scrambled copy of the file; false when it was not written (the window told why).
    virtual bool encryptFile() = 0;
};

using FirmwareBatchWindowFactory = std::function<std::unique_ptr<FirmwareBatchWindow>()>;

// The exit statuses of the developer mode: the scrambled copy was written, or why not.
inline constexpr int kMakeHexScrambled = 0;
// Nothing named, a file missing or unreadable, the versioned name taken or not given, the check
// failed, no firmware window in this program, or the copy not written.
inline constexpr int kMakeHexFailed = 1;
inline constexpr int kMakeHexTooFewLines = 2;     // 800 record lines or fewer
inline constexpr int kMakeHexWrongChecksums = 3;  // records whose checksum is wrong
inline constexpr int kMakeHexTrailerMatches = 4;  // the file already carries its matching trailer

// Runs the developer mode on the words of the command line. A checked file is scrambled when the check
// ended with "Data Loaded" alone (no matching trailer), counted more than 800 record lines and no
// wrong checksum. Returns the program's exit status (above). When no copy is written, a line on
// standard error says why; failures that the user must see are also shown as a message.
int runMakeHex(const QStringList& words, const FirmwareBatchWindowFactory& firmwareWindow);

}  // namespace kestal
