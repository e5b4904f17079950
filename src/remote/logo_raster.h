#pragma once
// The drawing tools' arithmetic: where a position of the enlarged view (ten units a logo pixel, single
// precision, far outside the view while a button is held) falls in the logo, and the pixels that a
// line, rectangle, ellipse and text line make. Every shape is clipped to the image.
#include "logo_image.h"

#include <QFont>
#include <QPoint>
#include <QString>
#include <optional>

namespace kestal {

// A button value as the drawing tools count them: left 1, right 2, middle 4, added up for held ones.
int mouseButtonValue(Qt::MouseButtons buttons);

// The view unit a position falls on: the largest whole unit not above it.
int viewUnit(float v);

// The logo pixel of a point: nearest(X) and nearest(Y), each divided by 10 dropping the remainder
// (toward zero). Positions beyond the view map outside the image.
QPoint pixelOfPoint(float x, float y);
// The logo cell whose inside strictly holds the point; none on a grid line or outside the image.
std::optional<QPoint> paintedCell(float x, float y);
// The 1-based column and row the mouse readout shows: floor(X / 10) + 1.
QPoint readoutCell(float x, float y);
// "Mouse (X,Y) is c,r".
QString mousePositionText(float x, float y);
// "R r G g B b   -   c", c being red + 256 x green + 65536 x blue.
QString colourReadoutText(QRgb colour);

// A Bresenham line, both end points drawn.
void drawLogoLine(LogoImage& image, QPoint from, QPoint to, QRgb colour);
// The rectangle with these opposite corners, both on its outline.
void drawLogoRectangle(LogoImage& image, QPoint corner, QPoint opposite, QRgb colour, bool filled);
// The pixels whose centres lie inside the ellipse of these semi-axes (halves allowed) around the centre
// pixel; the outline is those with a 4-neighbour outside. A semi-axis of 0 leaves a straight run.
void drawLogoEllipse(LogoImage& image, QPoint centre, double semiAxisX, double semiAxisY, QRgb colour,
                     bool filled);
// One line of text, unsmoothed, with its top left corner at the pixel.
void drawLogoText(LogoImage& image, QPoint topLeft, const QString& text, const QFont& font, QRgb colour);
// Fills the area of the seed's colour around the seed; outside the image nothing.
void floodLogo(LogoImage& image, QPoint seed, QRgb colour);

}  // namespace kestal
