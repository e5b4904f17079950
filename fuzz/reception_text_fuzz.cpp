// Feeds arbitrary project-file texts to the reception settings' readers: numbers with "&H", option bits
// spread over their boxes, and colour texts into the sliders and the six-digit box. Each result must
// stay within its range and the colour conversions must agree with each other.
#include "reception_text.h"

#include <cstdint>
#include <cstdlib>

using namespace kestal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int value = integerSetting(text);
    if (value < -32768 || value > 32767)
        std::abort();
    for (int count : {5, 12}) {
        const int boxes = optionBoxes(text, count);
        if (boxes < 0 || boxes >= 1 << count || optionBoxes(optionBitsText(boxes), count) != boxes)
            std::abort();
    }
    const ColourNumber colour = colourNumber(text);
    if (!colour.isSystem && (colour.red > 255 || colour.green > 255 || colour.blue > 255))
        std::abort();
    if (colour.isSystem && colour.systemIndex < 0)
        std::abort();
    if (const std::optional<SliderColour> sliders = slidersOfColourText(text)) {
        for (int slider : *sliders) {
            if (slider < 0 || slider > 255)
                std::abort();
        }
        // The sliders' own text gives the same sliders back.
        if (slidersOfColourText(colourTextOfSliders(*sliders)) != sliders)
            std::abort();
    }
    const QString hexBox = hexBoxOfColourText(text);
    if (hexBox.size() > 6)
        std::abort();
    // Typing the text into the six-digit box, over the colour text itself and over a plain colour.
    for (const QString& current : {text, QStringLiteral("&H00000000&")}) {
        if (const std::optional<QString> typed = colourTextOfHexBox(current, text)) {
            if (typed->size() != 11 || hexBoxOfColourText(*typed) != text || colourNumber(current).isSystem)
                std::abort();
        }
    }
    return 0;
}
