#pragma once
// Where the maker's web server is, whose signatures the program trusts and how large a program it
// takes from there. All are settings of kestal.ini: the server's base address (scheme, host and port;
// the fixed paths are appended), the maker's Ed25519 public key and the largest program download.
// Without a key nothing downloaded is run or flashed.
#include <QString>
#include <QUrl>

namespace kestal {

inline constexpr char kWebServerUrlKey[] = "Web/ServerUrl";
inline constexpr char kWebPublicKeyKey[] = "Web/PublicKey";
inline constexpr char kWebMaxProgramBytesKey[] = "Web/MaxProgramBytes";
// A name that never resolves, until the maker's real server is configured.
inline constexpr char kDefaultWebServerUrl[] = "http://www.kivo.invalid";

// The configured base address without a trailing "/".
QString webServerUrl();
// The address of a path on the server, for example webAddress("/software/Versions.csv").
QUrl webAddress(const QString& path);
// The configured public key as hex text (64 hex digits), empty when none is configured.
QString webPublicKeyHex();

// The program is a few megabytes; a download this much larger is not the program.
inline constexpr qint64 kDefaultMaxProgramBytes = 128 * 1024 * 1024;
// The largest program download: the setting when it is a positive number, the default otherwise. It
// is also the bound of a download that names none, the program being the largest file on the server.
qint64 webMaxProgramBytes();

}  // namespace kestal
