#pragma once
// The program's windows were designed for one small dialog font. Their text is drawn in one design font
// whose widths match it: a sans-serif at 8 points ("Liberation Sans", metric-compatible with Arial).
// Fonts the windows name themselves (the splash's Arial, the fixed-pitch hex dump) go through the same
// lookup, which takes the first family of an ordered list that the machine has. Where the text comes
// out wider than the design font (a wider fallback, a larger font setting, a font resolution above the
// screen's), the twips scale factor (common/twips.h) grows with it, so windows grow in proportion.
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringView>

namespace kestal {

inline constexpr double kDesignPointSize = 8;
// The setting in kestal.ini with the user's font size in points; the design size when not set.
inline constexpr char kFontSizeSetting[] = "Display/FontSize";

// The font size the user set, within 6 to 36 points; the design size when unset or unreadable.
double configuredFontPointSize();

// A font of `family` (empty: the design family) as a window designed it at `designPointSize`. The size
// follows the program's font size: at a 12-point program font an 8-point design comes out at 12 points.
// A family the machine lacks is replaced by the first one it has of the family's stand-ins (fixed-pitch
// names by fixed-pitch fonts, serif by serif, anything else by the sans-serif list); a stand-in that
// is not metric-compatible is reported once on the program's log. A fixed-pitch name (Courier, Fixedsys,
// Lucida Console, ...) gets the first of the family, its stand-ins and the system's fixed font that
// draws every character of listingCharacters() in one width, as measured, so a listing lines up.
QFont designFont(const QString& family = QString(), double designPointSize = kDesignPointSize);

// Every character a listing can show: the printable characters of the devices' character set.
const QString& listingCharacters();
// The characters of `text` that `font` draws in another width than the first printable one (each
// once, in the order met); empty when they all have one width. Characters that are not printed (line
// ends, tabs) are left out.
QString unevenCharacters(const QFont& font, QStringView text);

// The average width of the letters A to Z and a to z, in pixels of the screen.
double averageCharWidth(const QFont& font);
// The twips scale factor for text drawn in `font`: its average character width against the design
// font's at 8 points on a 96-dots-per-inch screen; 1 for a font no wider than that.
double twipsScaleFactorFor(const QFont& font);

// The largest window of the design, in pixels at the design size: as wide as the wired setup windows and
// as tall as the room editor's tall layout. The windows grow only as far as this fits the screen.
inline constexpr QSize kLargestDesignWindow(1087, 731);

// The largest twips scale factor at which the design's largest window fits `room`; at least 1.
double largestFactorFor(const QSize& room);

// Makes the design family at `pointSize` the application's font and sets the twips scale factor from
// its average character width against the design font's at 8 points on a 96-dots-per-inch screen.
// With a `room` (the space the screen leaves a window), a factor at which the largest window would not
// fit makes the font smaller until it does, and the program says so on its log (standard error).
// Also has every window show the whole text of a cut caption as its tool tip. Returns the factor.
double applyDesignFont(double pointSize = kDesignPointSize, const QSize& room = QSize());

}  // namespace kestal
