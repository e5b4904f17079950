/*
 * Turns the text of the version list into numbers that can be compared. versionListLines() cuts
 * the text, evaluateVersionLine() matches the key of a line and passes its three fields to
 * versionNumber(), and latestVersionOf() gives the global in which the caller stores the result.
 * Bad fields do not throw: they come back as a failed line with a short text.
 */
#include "version_list.h"

#include "common/number_text.h"
#include "latest_versions.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kestal {

namespace {

// The failure texts reach the user inside a sentence, as in "Cannot connect to the Kivo Server
// (Overflow)".
constexpr auto kTypeMismatch = "Type mismatch";
constexpr auto kOverflow = "Overflow";

struct KnownKey {
    const char* text;
    VersionListKey key;
};
constexpr KnownKey kKnownKeys[] = {
    {"KESTAL", VersionListKey::Program},      {"TZ4", VersionListKey::Tz4},
    {"KVHS", VersionListKey::Remote},         {"NOVBRIDGE", VersionListKey::NovBridge},
    {"PLTBRIDGE", VersionListKey::PltBridge},
};

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// A decimal number: an optional sign, digits with an optional fraction, an optional exponent, blanks
// around it. Nothing else (no "inf", no hex) counts.
std::optional<double> decimalNumber(QStringView field) {
    while (!field.isEmpty() && isBlank(field.front()))
        field = field.sliced(1);
    while (!field.isEmpty() && isBlank(field.back()))
        field.chop(1);
    qsizetype i = 0;
    const qsizetype n = field.size();
    // Moves i past a run of ASCII digits and returns how many there were, so the caller can tell
    // an empty run.
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && field[i] >= u'0' && field[i] <= u'9')
            ++i;
        return i - start;
    };
    if (i < n && (field[i] == u'+' || field[i] == u'-'))
        ++i;
    qsizetype mantissaDigits = digits();
    if (i < n && field[i] == u'.') {
        ++i;
        mantissaDigits += digits();
    }
    // Digits on either side of the point are enough: "5." and ".5" count, "." and "+" do not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (field[i] == u'e' || field[i] == u'E')) {
        ++i;
        if (i < n && (field[i] == u'+' || field[i] == u'-'))
            ++i;
        if (digits() == 0)
            return std::nullopt;
    }
    // Something is left over, as in "1 2" or "3b".
    if (i != n)
        return std::nullopt;
    // Read without the locale (its decimal point may be a comma); a leading '+' is not for from_chars.
    QByteArray latin = field.toLatin1();
    if (latin.startsWith('+'))
        latin.remove(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // Infinity carries the case to versionNumber(), whose finite test turns it into "Overflow"
    // instead of "Type mismatch"; "1e400" takes this way.
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();  // too large (or too small) for a version
    if (error != std::errc() || end != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

}  // namespace

QStringList versionListLines(const QString& text) {
    // split() would give one empty line for an empty text.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        // Lines may end in "\r\n" or "\n". A break at the end of the text leaves a last empty
        // line, which matches no key and is ignored.
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// Joins the three fields into one number: "5", "12" and "3" give 51203. On failure the result is
// empty and the text goes to `failure`, which may be null; on success `failure` is left alone.
std::optional<qint32> versionNumber(const QString& major, const QString& minor, const QString& revision,
                                    QString* failure) {
    const std::optional<double> a = decimalNumber(major);
    const std::optional<double> b = decimalNumber(minor);
    const std::optional<double> c = decimalNumber(revision);
    if (!a || !b || !c) {
        if (failure)
            *failure = QString::fromLatin1(kTypeMismatch);
        return std::nullopt;
    }
    const double sum = *a * 10000 + *b * 100 + *c;
    // Checked before rounding, so the conversion below never meets a value it cannot hold.
    constexpr double kLimit = 2147483648.0;
    // The bounds leave room for rounding: 2147483647.5 passes here, rounds to 2147483648 and is
    // caught by the exact test below. The finite test also stops infinity and NaN from the sum.
    if (!std::isfinite(sum) || sum >= kLimit || sum < -kLimit - 0.5) {
        if (failure)
            *failure = QString::fromLatin1(kOverflow);
        return std::nullopt;
    }
    const qint64 rounded = roundHalfEven(sum);
    if (rounded > std::numeric_limits<qint32>::max() || rounded < std::numeric_limits<qint32>::min()) {
        if (failure)
            *failure = QString::fromLatin1(kOverflow);
        return std::nullopt;
    }
    return static_cast<qint32>(rounded);
}

VersionLine evaluateVersionLine(const QString& line) {
    VersionLine result;
    const QStringList fields = line.split(u',');
    // split() gives at least one field even for an empty line, so the first exists. The key must
    // match exactly, in case and without blanks.
    const QString& key = fields[0];
    const KnownKey* known = nullptr;
    for (const KnownKey& candidate : kKnownKeys) {
        if (key == QLatin1String(candidate.text))
            known = &candidate;
    }
    // An unknown key returns the line as it was constructed, with its fields unread.
    if (!known)
        return result;
    result.key = known->key;
    // value() gives an empty string for a field that is missing, so "KESTAL,5,12" fails as "Type
    // mismatch". Fields after the fourth are ignored.
    result.major = fields.value(1);
    result.minor = fields.value(2);
    result.revision = fields.value(3);
    const std::optional<qint32> value =
        versionNumber(result.major, result.minor, result.revision, &result.failure);
    result.kind = value ? VersionLine::Kind::Version : VersionLine::Kind::Failed;
    // A failed line carries 0, so its kind must be looked at before its value.
    result.value = value.value_or(0);
    return result;
}

// Signs are accepted in the fields, so "-1,0,0" evaluates to -10000; that is a number but not a
// release. Zero passes.
bool isReleaseVersion(const VersionLine& line) {
    return line.kind == VersionLine::Kind::Version && line.value >= 0;
}

// Returns a reference to the global itself, so assigning to the result stores the version.
qint32& latestVersionOf(VersionListKey key) {
    switch (key) {
        case VersionListKey::Tz4:
            return gLatestTz4Version;
        case VersionListKey::Remote:
            return gLatestRemoteVersion;
        case VersionListKey::NovBridge:
            return gLatestNovBridgeVersion;
        case VersionListKey::PltBridge:
            return gLatestPltBridgeVersion;
        case VersionListKey::Program:
            break;
    }
    return gLatestProgramVersion;
}

}  // namespace kestal
