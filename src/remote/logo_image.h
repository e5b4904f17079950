#pragma once
// The hand-held remote's 96 x 48 logo as the editor holds it: a colour image whose pixels are read and
// set one at a time, and the two whole-image operations "Make Mono" and "Invert".
#include <QImage>
#include <QRgb>

namespace kestal {

inline constexpr int kLogoWidth = 96;
inline constexpr int kLogoHeight = 48;
inline constexpr int kLogoPixels = kLogoWidth * kLogoHeight;

// The editor's transparent grey: never lit on the remote, and left alone by Invert.
inline constexpr QRgb kLogoTransparent = qRgb(197, 197, 197);
// How the remote's bits are drawn: a lit pixel blue, an unlit one black.
inline constexpr QRgb kLogoLit = qRgb(0, 0, 255);
inline constexpr QRgb kLogoUnlit = qRgb(0, 0, 0);

// The image was changed since it was last made new, opened, saved, or since the editor loaded.
inline bool gLogoImageChanged = false;

class LogoImage {
  public:
    // An image of one colour, black unless given.
    explicit LogoImage(QRgb colour = kLogoUnlit);

    // The colour at (x, y), (0, 0) the top left; black outside the image.
    QRgb pixel(int x, int y) const;
    // Sets one pixel; outside the image nothing happens.
    void setPixel(int x, int y, QRgb colour);

    // Every pixel whose red + green + blue is above the mean over the image (rounded, a half to the
    // even neighbour) turns blue, every other one black.
    void makeMono();
    // Every pixel but the transparent grey takes its complementary colour.
    void invert();

    const QImage& image() const { return image_; }
    // For drawing with a painter or a fill; the image stays 96 x 48 in 32-bit colour.
    QImage& pixels() { return image_; }
    bool operator==(const LogoImage& other) const { return image_ == other.image_; }

  private:
    QImage image_;
};

}  // namespace kestal
