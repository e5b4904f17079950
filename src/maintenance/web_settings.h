#pragma once
// Where the maker's web server is and whose signatures the program trusts. Both are settings of
// kestal.ini: the server's base address (scheme, host and port; the fixed paths are appended) and the
// maker's Ed25519 public key. Without a key nothing downloaded is run or flashed.
#include <QString>
#include <QUrl>

namespace kestal {

inline constexpr char kWebServerUrlKey[] = "Web/ServerUrl";
inline constexpr char kWebPublicKeyKey[] = "Web/PublicKey";
// A name that never resolves, until the maker's real server is configured.
inline constexpr char kDefaultWebServerUrl[] = "http://www.kivo.invalid";

// The configured base address without a trailing "/".
QString webServerUrl();
// The address of a path on the server, for example webAddress("/software/Versions.csv").
QUrl webAddress(const QString& path);
// The configured public key as hex text (64 hex digits), empty when none is configured.
QString webPublicKeyHex();

}  // namespace kestal
