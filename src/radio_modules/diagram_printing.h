#pragma once
// Prints a wiring diagram on the current printer (or the PDF file chosen in its place): A4 landscape,
// 300 dpi, one copy.
#include "diagram_drawing.h"

namespace kestal {
struct PrinterTarget;
}

namespace kestal::radio {

// False when the printer could not be started, or a PDF file could not be written whole (no part of it
// is left then, and an old file of its name stays as it was). A PDF in place whose folder the system
// refused to sync is printed: `warning` then takes the words that say so (empty otherwise).
bool printDiagram(const DiagramCellModel& cells, const DiagramTitle& title, const PrinterTarget& printer,
                  const DiagramProgress& progress = {}, QString* warning = nullptr);

}  // namespace kestal::radio
