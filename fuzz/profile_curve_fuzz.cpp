// Feeds arbitrary stored curve texts (project files come from elsewhere) to the profile decoder, then
// interpolates and smooths the curve and computes upload bytes: levels must stay within 0..100 and
// bytes within 0..255. The first four bytes choose the current point, the range and the mode.
#include "profile_curve.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

using namespace kestal::radio;

namespace {

void expectLevels(const ProfileCurve& curve) {
    for (double level : curve) {
        if (!(level >= 0 && level <= 100))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const int current = 1 + data[0] % kProfilePoints;
    const int start = 1 + data[1] % kProfilePoints;
    const int end = start + data[2] % (kProfilePoints - start + 1);
    const auto mode = InterpolationMode(data[3] % 3);
    const bool monotonic = data[3] & 4;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));

    ProfileCurve curve = decodeProfileCurveText(text).value_or(defaultProfileCurve());
    expectLevels(curve);
    interpolateProfile(curve, current, {start, end}, mode, monotonic);
    expectLevels(curve);
    const std::optional<ProfileCurve> stored = decodeProfileCurveText(encodeProfileCurveText(curve));
    if (!stored)
        std::abort();
    expectLevels(*stored);
    smoothProfile(curve);
    expectLevels(curve);
    for (int byte : profileUploadBytes(curve, data[3] & 8 ? 0 : 10)) {
        if (byte < 0 || byte > 255)
            std::abort();
    }
    return 0;
}
