#pragma once
// The self-upgrade: a downloaded copy of the program ("kivoUpgrade" or "kivoUpdate" in the program
// folder) takes the program's place, and the program it replaces is kept as "Kivo Zodazivu Prev". The
// swap is all or nothing: when a step fails, the program that was there is put back.
#include <QString>
#include <functional>

namespace kestal {

enum class SwapOutcome { Updated, NoAccess, Failed };

// Whether this process may do what the swap does: write in the program folder (an existing folder)
// and replace the program file.
bool canReplaceProgram(const QString& folder, const QString& programFile);

class UpgradeSwap {
  public:
    explicit UpgradeSwap(QString programFolder);

    // The access test; replaceable, because tests run with every right.
    std::function<bool(const QString& folder, const QString& programFile)> accessCheck = canReplaceProgram;
    // Renames a file, replacing the target; returns 0 or the system's error number. Replaceable, so
    // tests can make one step fail.
    std::function<int(const QString& from, const QString& to)> renameFile;

    // Swaps `upgradeName` into place and tells the user the outcome.
    SwapOutcome run(const QString& upgradeName);

  private:
    QString path(const QString& name) const;
    // The error message of the swap, with the number and text the program has always shown.
    void reportFailure(int errorNumber) const;

    QString folder_;
};

}  // namespace kestal
