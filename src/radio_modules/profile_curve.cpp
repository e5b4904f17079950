/*
 * Holds the arithmetic of a dimming profile, free of any window or link. Stored text is decoded to
 * percent levels, which are then interpolated or smoothed and finally encoded as text again or
 * turned into module bytes. Smoothing and upload work on a 0 to 255 float scale and write their
 * result back into the caller's curve. Point numbers run from 1, array indexes from 0.
 */
#include "profile_curve.h"

#include "common/number_text.h"
#include "common/windows1252.h"

#include <algorithm>
#include <cmath>

namespace kestal::radio {
namespace {

constexpr double kPi = 3.14159265359;
constexpr int kMaxLevel = 100;

int clampLevel(qint64 level) {
    return int(std::clamp<qint64>(level, 0, kMaxLevel));
}

// The Windows-1252 code of a stored character; characters without one keep their own code so that a
// high character still reads as a high level.
int characterCode(QChar c) {
    const char code = unicodeToWindows1252(c);
    // A '?' returned for some other character means that the character has no code of its own.
    if (code == '?' && c != QLatin1Char('?'))
        return c.unicode();
    // Through uchar, so that codes above 127 do not turn negative where char is signed.
    return uchar(code);
}

int roundedLevel(double level) {
    return int(roundHalfEven(level));
}

}  // namespace

ProfileCurve defaultProfileCurve() {
    ProfileCurve curve{};
    for (int i = 1; i <= kProfilePoints; ++i)
        curve[i - 1] = i * 100.0 / 64;
    return curve;
}

std::optional<ProfileCurve> decodeProfileCurveText(QStringView text) {
    if (text.size() != kProfilePoints)
        return std::nullopt;
    ProfileCurve curve{};
    // A blank (32) gives 0, 'R' (82) gives 50 and code 132 gives 100.
    for (int i = 0; i < kProfilePoints; ++i)
        curve[i] = clampLevel(characterCode(text[i]) - 32);
    return curve;
}

QString encodeProfileCurveText(const ProfileCurve& curve) {
    QString text;
    text.reserve(kProfilePoints);
    // Fractions are lost here: the default level 1.5625 of point 1 is stored as 2.
    for (double level : curve)
        text += windows1252ToUnicode(uchar(32 + clampLevel(roundHalfEven(level))));
    return text;
}

bool isReadOnlyProfileName(QStringView name, bool editAllProfiles) {
    return !editAllProfiles && name.endsWith(u"(Read Only)", Qt::CaseSensitive);
}

void interpolateProfile(ProfileCurve& curve, int currentPoint, InterpolationRange range,
                        InterpolationMode mode, bool forceMonotonic) {
    if (mode == InterpolationMode::None)
        return;
    const int c = currentPoint, s = range.start, e = range.end;
    if (s < 1 || e > kProfilePoints || c < 1 || c > kProfilePoints)
        return;
    auto level = [&](int point) -> double& { return curve[point - 1]; };
    // Whole percentages, read before the loop changes anything, so each point is computed from the
    // original three levels.
    const int lc = roundedLevel(level(c)), ls = roundedLevel(level(s)), le = roundedLevel(level(e));
    int prev = ls;
    // A range of length 0 or 1 has no inner points and leaves the curve as it is.
    for (int i = s + 1; i <= e - 1; ++i) {
        if (i != c) {
            double lin = 0;
            float amp = 0;
            if (i < c) {
                // Straight line from start to current point. With levels 0 at point 1 and 50 at
                // point 32, point 16 gets 15 * 50 / 31 = 24.19, stored as 24. Here s < i < c, so
                // the divisor is never zero; below, c < i < e gives the same.
                lin = ls + double(qint16((i - s) * (lc - ls))) / (c - s);
                // The angle shrinks to 0 at the current point, and its sine vanishes at both ends
                // of the segment, so the bend fades out there.
                const float theta = float((c - i) * kPi / (c - s));
                if (le != ls) {
                    const double ref = ls + double(qint16((i - s) * le)) / (le - ls);
                    amp = float(std::sin(double(theta)) * (ref - lin));
                }
            } else {
                lin = lc + double(qint16((i - c) * (le - lc))) / (e - c);
                const float theta = float((i - c) * kPi / (e - c));
                const double ref = ls + double(qint16((i - s) * le)) / (e - s);
                amp = float(std::sin(double(theta)) * (ref - lin));
            }
            const double value = mode == InterpolationMode::StraightLine ? lin : lin - 0.25 * double(amp);
            level(i) = clampLevel(roundHalfEven(value));
        }
        // This test also covers the current point: with 60 at the start and 50 at the current
        // point, the current point is raised to 60. The range's end is not touched and may still
        // lie lower.
        if (forceMonotonic && level(i) < prev)
            level(i) = prev;
        prev = roundedLevel(level(i));
    }
}

ModuleScaleCurve moduleScale(const ProfileCurve& curve) {
    ModuleScaleCurve scale{};
    for (int i = 0; i < kProfilePoints; ++i)
        scale[i] = float(curve[i] * 2.55);
    return scale;
}

void smoothModuleScale(ModuleScaleCurve& scale, ProfileCurve& curve, int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 1; i < kProfilePoints - 1; ++i) {
            // In place: the left neighbour already has its value from this pass. With 0, 90, 90
            // the middle becomes 60, and the next point averages from that 60. The first and last
            // points never change.
            scale[i] = (scale[i - 1] + scale[i] + scale[i + 1]) / 3.0f;
            // Only the curve gets the rounded value (60 / 2.55 = 23.53 percent); the scale keeps
            // its fraction for the next step.
            curve[i] = double(roundHalfEven(scale[i])) / 2.55;
        }
    }
}

void smoothProfile(ProfileCurve& curve) {
    ModuleScaleCurve scale = moduleScale(curve);
    smoothModuleScale(scale, curve);
}

int uploadSmoothingPasses(QStringView name, InterpolationMode mode, bool readOnly) {
    if (!name.startsWith(u'*'))
        return 10;
    return mode == InterpolationMode::SineFunction && !readOnly ? 10 : 0;
}

ProfileBytes profileUploadBytes(ProfileCurve& curve, int passes) {
    ModuleScaleCurve scale = moduleScale(curve);
    smoothModuleScale(scale, curve, passes);
    ProfileBytes bytes{};
    // Taken from the float scale, not from the curve rounded on the way; 20 percent without
    // smoothing gives 51.
    for (int i = 0; i < kProfilePoints; ++i)
        bytes[i] = int(std::clamp<qint64>(roundHalfEven(scale[i]), 0, 255));
    return bytes;
}

QString percentPopupText(int percent) {
    return spacedNumber(qint64(percent)) + QLatin1Char('%');
}

QString controlInputPopupText(int point) {
    // Integer division drops the fraction: point 32 shows 50, point 33 shows 51.
    return percentPopupText(point * 100 / 64);
}

QString pointListEntry(int point) {
    if (point == 1)
        return QStringLiteral("MIN");
    if (point == kProfilePoints)
        return QStringLiteral("MAX");
    return QString::number(point);
}

QString profileUseAddressLine() {
    return QStringLiteral("add 26");
}

QString profileUseDataLine(bool enable) {
    return QStringLiteral("DAT ") + spacedNumber(qint64(enable ? 1 : 0));
}

}  // namespace kestal::radio
