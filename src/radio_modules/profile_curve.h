#pragma once
// A dimming profile: 64 light levels in percent, point 1 (the lowest control input) first. Stored as a
// 64-character text whose Windows-1252 codes are 32 + level; the editing, interpolation, smoothing and
// the module bytes of an upload.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestal::radio {

inline constexpr int kProfilePoints = 64;
using ProfileCurve = std::array<double, kProfilePoints>;  // index 0 is point 1
using ProfileBytes = std::array<int, kProfilePoints>;

enum class InterpolationMode { None = 0, StraightLine = 1, SineFunction = 2 };

// Point i = i × 100 / 64, unrounded.
ProfileCurve defaultProfileCurve();
// The curve a stored text holds, or nothing when its length is not 64. Levels outside 0..100 (from
// characters a project file may hold but the editor never writes) are clamped.
std::optional<ProfileCurve> decodeProfileCurveText(QStringView text);
// The text of a curve: each level rounded (half to even) and kept within 0..100.
QString encodeProfileCurveText(const ProfileCurve& curve);

// Protected unless every profile is editable: names ending in exactly "(Read Only)".
bool isReadOnlyProfileName(QStringView name, bool editAllProfiles);

struct InterpolationRange {
    int start = 1;  // S, a point number
    int end = 64;   // E = S + selection length
};

// Fills the points strictly between the range's ends from the current point's level. The current point
// keeps its level; the ends and the points outside never change.
void interpolateProfile(ProfileCurve& curve, int currentPoint, InterpolationRange range,
                        InterpolationMode mode, bool forceMonotonic);

// Module scale in single precision: level × 2.55.
using ModuleScaleCurve = std::array<float, kProfilePoints>;
ModuleScaleCurve moduleScale(const ProfileCurve& curve);
// Ten in-place three-point passes over points 2..63 on the module scale; the curve follows each step.
void smoothModuleScale(ModuleScaleCurve& scale, ProfileCurve& curve, int passes = 10);
// "Smooth Curve".
void smoothProfile(ProfileCurve& curve);

// Passes before an upload: none for a name beginning with "*", unless a writable profile is being
// edited in the sine mode.
int uploadSmoothingPasses(QStringView name, InterpolationMode mode, bool readOnly);
// The 64 bytes of an upload (after the passes, which also change the curve), each within 0..255.
ProfileBytes profileUploadBytes(ProfileCurve& curve, int passes);

// Slider pop-up: one blank, the whole percentage, "%".
QString percentPopupText(int percent);
// Point slider pop-up for a point number: Int(value × 100 / 64) percent.
QString controlInputPopupText(int point);
// Entry texts of the point list: "MIN", "2" … "63", "MAX".
QString pointListEntry(int point);

// The two lines that switch the stored profile on (true) or off in the addressed modules.
QString profileUseAddressLine();
QString profileUseDataLine(bool enable);

}  // namespace kestal::radio
