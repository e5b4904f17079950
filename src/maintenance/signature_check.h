#pragma once
// The one check of everything downloaded to be run or flashed: a detached Ed25519 signature (64 bytes)
// over the whole file, kept beside it as "<file>.sig", verified with the maker's public key from the
// settings. The check fails closed: no key, a malformed key, a missing or malformed signature, or a
// file that cannot be read all count as a failure.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kestal {

enum class SignatureStatus {
    Verified,
    NoKey,         // no public key is configured
    BadKey,        // the configured key is not 64 hex digits
    NoSignature,   // "<file>.sig" is missing, unreadable or not 64 bytes
    Unreadable,    // the file itself cannot be read
    BadSignature,  // the signature does not match the file and key
};

inline constexpr int kSignatureBytes = 64;
inline constexpr int kPublicKeyBytes = 32;

// The signature file that belongs to a file.
QString signaturePathOf(const QString& path);

// Verifies `data` against a detached signature with a public key given as hex text.
SignatureStatus verifySignature(QByteArrayView data, QByteArrayView signature, const QString& publicKeyHex);
// Verifies the file against the signature file with a public key given as hex text.
SignatureStatus verifySignedFile(const QString& path, const QString& signaturePath,
                                 const QString& publicKeyHex);
// Verifies the file against "<file>.sig" beside it with the configured key.
SignatureStatus verifySignedFile(const QString& path);

// Why a check did not verify, as the end of a sentence that tells the user ("the signature does not
// match the configured key"); empty for Verified.
QString signatureStatusText(SignatureStatus status);

// Why a download failed when its signature file could not be downloaded, from that download's reason.
QString signatureFileFailure(const QString& reason);

// Why every file would fail its check with the configured key (none is set, or it is not a key), in
// the words of signatureStatusText(); empty when the key can verify files.
QString unusableKeyReason();

}  // namespace kestal
