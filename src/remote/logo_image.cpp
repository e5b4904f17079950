/*
 * Keeps the logo's pixels opaque and its accesses in range: pixel() and setPixel() check the
 * coordinates and force full alpha, and makeMono() and invert() work through them.
 */
#include "logo_image.h"

#include "common/number_text.h"

namespace kestal {

namespace {

int brightness(QRgb colour) {
    return qRed(colour) + qGreen(colour) + qBlue(colour);
}

}  // namespace

LogoImage::LogoImage(QRgb colour) : image_(kLogoWidth, kLogoHeight, QImage::Format_RGB32) {
    image_.fill(colour | 0xFF000000u);
}

QRgb LogoImage::pixel(int x, int y) const {
    return image_.valid(x, y) ? image_.pixel(x, y) | 0xFF000000u : kLogoUnlit;
}

void LogoImage::setPixel(int x, int y, QRgb colour) {
    if (image_.valid(x, y))
        image_.setPixel(x, y, colour | 0xFF000000u);
}

void LogoImage::makeMono() {
    qint64 sum = 0;
    for (int x = 0; x < kLogoWidth; ++x) {
        for (int y = 0; y < kLogoHeight; ++y)
            sum += brightness(pixel(x, y));
    }
    // The mean is fixed before any pixel changes. On an image of one colour no pixel exceeds it,
    // so all turn black.
    const qint64 threshold = roundHalfEven(double(sum) / kLogoPixels);
    for (int x = 0; x < kLogoWidth; ++x) {
        for (int y = 0; y < kLogoHeight; ++y)
            setPixel(x, y, brightness(pixel(x, y)) > threshold ? kLogoLit : kLogoUnlit);
    }
}

void LogoImage::invert() {
    for (int x = 0; x < kLogoWidth; ++x) {
        for (int y = 0; y < kLogoHeight; ++y) {
            const QRgb colour = pixel(x, y);
            // The comparison relies on pixel() returning full alpha, as qRgb() gives the grey.
            if (colour != kLogoTransparent)
                setPixel(x, y, qRgb(255 - qRed(colour), 255 - qGreen(colour), 255 - qBlue(colour)));
        }
    }
}

}  // namespace kestal
