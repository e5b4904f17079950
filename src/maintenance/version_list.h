#pragma once
// The maker's version list "Versions.csv": one line per product, "KEY,major,minor,revision", further
// fields ignored. Lines end with CR LF or LF. Only five keys are known (exact case and spaces); lines
// with other keys are ignored.
#include <QString>
#include <QStringList>
#include <optional>

namespace kestal {

enum class VersionListKey { Program, Tz4, Remote, NovBridge, PltBridge };

struct VersionLine {
    enum class Kind { Ignored, Version, Failed };
    Kind kind = Kind::Ignored;
    VersionListKey key = VersionListKey::Program;
    // The version number, and its three fields exactly as the line writes them.
    qint32 value = 0;
    QString major;
    QString minor;
    QString revision;
    // Why the line failed ("Type mismatch" for a field that is not a number, "Overflow" for a version
    // outside 32 bits).
    QString failure;
};

// The lines of the list; an empty text has none.
QStringList versionListLines(const QString& text);
// Evaluates one line.
VersionLine evaluateVersionLine(const QString& line);
// Whether a line gives a version a release can have: three numbers that make no negative version.
bool isReleaseVersion(const VersionLine& line);
// The variable of a key (gLatestProgramVersion and its neighbours).
qint32& latestVersionOf(VersionListKey key);
// major * 10000 + minor * 100 + revision, each a decimal number with blanks around it allowed, computed
// in double precision and rounded halves to even; nothing when a field is not a number or the result
// does not fit 32 bits (`failure` says which).
std::optional<qint32> versionNumber(const QString& major, const QString& minor, const QString& revision,
                                    QString* failure = nullptr);

}  // namespace kestal
