/*
 * Checks a file on disk, and bytes in memory, against a signature and a configured public key, and
 * expects a distinct status for each way this can fail. The fixture writes a program and its good
 * signature but installs no key, so a test first chooses the key. The tamper cases then damage the
 * file, the signature or the key setting, and the same check is run on the result.
 */
#include "signature_check.h"
#include "support/test_signing_key.h"
#include "web_fixture.h"

namespace kestal::test {
namespace {

class SignatureCheckTest : public WebFixture {
  protected:
    // The members are initialised before this body runs, so key, data and program are ready
    // although they are declared further down.
    SignatureCheckTest() {
        writeFile(program, data);
        writeFile(signaturePathOf(program), key.sign(data));
    }

    TestSigningKey key;
    const QByteArray data = QByteArray("#!/bin/sh\necho upgraded\n").repeated(100);
    const QString program = folderPath(QStringLiteral("kivoUpdate"));
};

TEST_F(SignatureCheckTest, OnlyTheMakersKeyOverTheWholeFileVerifies) {
    EXPECT_EQ(verifySignedFile(program), SignatureStatus::NoKey);  // no key by default
    key.install();
    EXPECT_EQ(verifySignedFile(program), SignatureStatus::Verified);

    TestSigningKey other;
    // File and signature stay as they were; the newly installed key alone turns the result from
    // Verified to BadSignature.
    other.install();
    EXPECT_EQ(verifySignedFile(program), SignatureStatus::BadSignature);
}

struct TamperCase {
    const char* name;
    std::function<void(const QString& program, const QByteArray& data)> tamper;
    SignatureStatus status;
};

// A new fixture is built for each case, which writes the good pair again, so no case sees the
// damage of another.
class SignatureTamperTest : public SignatureCheckTest, public ::testing::WithParamInterface<TamperCase> {};

TEST_P(SignatureTamperTest, FailsClosed) {
    // Installed before the tampering, because the two key cases replace the public key setting and
    // must have the last word.
    key.install();
    GetParam().tamper(program, data);
    EXPECT_EQ(verifySignedFile(program), GetParam().status);
}

// The file is flushed and closed when it goes out of scope, before the check reads it.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureTamperTest,
    ::testing::Values(
        TamperCase{"one_byte_changed",
                   [](const QString& p, QByteArray d) {
                       // The data is 24 bytes repeated 100 times, so this flips the lowest bit of
                       // byte 1200 and leaves the length of 2400 unchanged.
                       d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 1);
                       write(p, d);
                   },
                   SignatureStatus::BadSignature},
        TamperCase{"appended", [](const QString& p, const QByteArray& d) { write(p, d + "x"); },
                   SignatureStatus::BadSignature},
        TamperCase{"empty_file", [](const QString& p, const QByteArray&) { write(p, QByteArray()); },
                   SignatureStatus::BadSignature},
        TamperCase{"no_signature",
                   [](const QString& p, const QByteArray&) { QFile::remove(signaturePathOf(p)); },
                   SignatureStatus::NoSignature},
        TamperCase{
            "short_signature",
            [](const QString& p, const QByteArray&) { write(signaturePathOf(p), QByteArray(63, 'a')); },
            SignatureStatus::NoSignature},
        TamperCase{"signature_with_trailer",
                   [](const QString& p, const QByteArray&) {
                       // One byte after a good signature makes it count as no signature, not as a
                       // bad one.
                       QFile file(signaturePathOf(p));
                       file.open(QIODevice::Append);
                       file.write("\n");
                   },
                   SignatureStatus::NoSignature},
        TamperCase{"no_file", [](const QString& p, const QByteArray&) { QFile::remove(p); },
                   SignatureStatus::Unreadable},
        TamperCase{"malformed_key",
                   [](const QString&, const QByteArray&) {
                       // The letter g is no hex digit, so this key fails by its characters; the
                       // short key below is proper hex and fails by its length.
                       setSetting(QStringLiteral("Web/PublicKey"), QString(64, u'g'));
                   },
                   SignatureStatus::BadKey},
        TamperCase{
            "short_key",
            [](const QString&, const QByteArray&) { setSetting(QStringLiteral("Web/PublicKey"), "abcd"); },
            SignatureStatus::BadKey}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignatureDataTest, VerifiesBytesInMemory) {
    TestSigningKey key;
    const QByteArray message = "firmware image";
    EXPECT_EQ(verifySignature(message, key.sign(message), key.publicKeyHex()), SignatureStatus::Verified);
    // Upper and lower case hex digits give the same key.
    EXPECT_EQ(verifySignature(message, key.sign(message), key.publicKeyHex().toUpper()),
              SignatureStatus::Verified);
    EXPECT_EQ(verifySignature(message, key.sign("other"), key.publicKeyHex()), SignatureStatus::BadSignature);
    EXPECT_EQ(verifySignature(message, key.sign(message), QString()), SignatureStatus::NoKey);
}

}  // namespace
}  // namespace kestal::test
