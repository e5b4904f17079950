/*
 * Recolours a connected area of an image with its own stack of points instead of recursion. Each
 * point taken off grows into a horizontal run, which is painted and then puts one point for each
 * touching run above and below on the stack.
 */
#include "surface_flood_fill.h"

#include <vector>

namespace kestal {

namespace {

constexpr QRgb kOpaque = 0xFF000000u;

}  // namespace

int surfaceFloodFill(QImage& image, QPoint seed, QRgb colour) {
    if (!image.valid(seed))
        return 0;
    // The fill writes QRgb values straight into the scan lines, which needs a 32-bit format. The
    // caller's own image is converted.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const QRgb fill = colour | kOpaque;
    const QRgb target = image.pixel(seed) | kOpaque;
    // Painted pixels must stop matching the target, or the loop would never end.
    if (target == fill)
        return 0;
    auto isTarget = [&](int x, int y) { return (image.pixel(x, y) | kOpaque) == target; };

    // Scanline fill: each run of target pixels is filled whole, and the rows above and below it are
    // searched for the runs that touch it.
    int changed = 0;
    std::vector<QPoint> pending{seed};
    while (!pending.empty()) {
        const QPoint at = pending.back();
        pending.pop_back();
        // A pixel can be queued from two sides and be painted by now.
        if (!isTarget(at.x(), at.y()))
            continue;
        int left = at.x();
        while (left > 0 && isTarget(left - 1, at.y()))
            --left;
        int right = at.x();
        while (right + 1 < image.width() && isTarget(right + 1, at.y()))
            ++right;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(at.y()));
        std::fill(line + left, line + right + 1, fill);
        changed += right - left + 1;
        for (int row : {at.y() - 1, at.y() + 1}) {
            if (row < 0 || row >= image.height())
                continue;
            bool inRun = false;
            // One point per run is enough: with matches at columns 2 to 4 and 7 to 8, x = 2 and x
            // = 7 are queued.
            for (int x = left; x <= right; ++x) {
                const bool target = isTarget(x, row);
                if (target && !inRun)
                    pending.emplace_back(x, row);
                inRun = target;
            }
        }
    }
    return changed;
}

}  // namespace kestal
