#pragma once
// How the reception settings read their texts: numbers, 16-bit option bits, switches and colour
// numbers, and the conversions between the stored colour text and the settings window's colour
// sliders and six-digit box. Every text may come from a project file of any origin; nothing here fails.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestal {

// A whole number of 16 bits read from the number at the start of the text, a half going to the even
// neighbour; a text without a number, or a number outside -32768 .. 32767, reads as 0.
int integerSetting(QStringView text);

// Bit i of the option-bit text as box i, for boxes 0 .. boxCount - 1 (at most 16).
int optionBoxes(QStringView text, int boxCount);
// The option-bit text of a set of boxes: the sum of 2 to the power i over the ticked ones.
QString optionBitsText(int boxes);

// A switch is on only for exactly "True".
bool isSwitchOn(QStringView text);
QString switchText(bool on);

// A colour number as the settings hold it: below hexadecimal 80000000 red, green and blue in the
// lowest three bytes (0x00BBGGRR); from there on the display colour `systemIndex` of the desktop.
struct ColourNumber {
    bool isSystem = false;
    int systemIndex = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const ColourNumber&, const ColourNumber&) = default;
};
// The number at the start of the text as a colour; "&H8000000F&" is system colour 15, "255" red. A
// number outside 32 bits reads as 0, black.
ColourNumber colourNumber(QStringView text);
// red + 256 x green + 65536 x blue.
quint32 colourValue(int red, int green, int blue);
ColourNumber plainColour(quint32 value);

// The colour sliders: blue, green, red (slider 0, 1, 2), each 0 to 255.
using SliderColour = std::array<int, 3>;
// "&H00" + BB + GG + RR + "&".
QString colourTextOfSliders(const SliderColour& sliders);
// The sliders of a colour text of exactly that form ("&H00", six characters, "&"); none otherwise.
std::optional<SliderColour> slidersOfColourText(QStringView colourText);
// What the six-digit box shows of a colour text: its characters 5 to 10.
QString hexBoxOfColourText(QStringView colourText);
// The colour text that typing `hexBox` makes: six hexadecimal digits give "&H00" + them + "&", unless
// the current colour text holds a system colour, which typing leaves alone. Other characters would read
// as black: they change nothing, as fewer than six do.
std::optional<QString> colourTextOfHexBox(QStringView currentColourText, QStringView hexBox);

}  // namespace kestal
