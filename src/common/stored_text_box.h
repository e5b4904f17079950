#pragma once
// A box that shows a stored text shows all of it. A box's cap (its maxLength, 32767 unless the window
// sets another) holds back typing only: a stored text longer than the cap is shown whole, the cap
// raised to the text's length for as long as that text is shown, so that showing a row never cuts what
// is stored and a window comparing its box with the row sees no edit the user did not make. Typing in
// such a box may shorten or change the text, never make it longer than what was shown; once a text
// within the cap is shown again, the box has its own cap back.
#include <QString>

class QDataWidgetMapper;
class QLineEdit;

namespace kestal {

// Sets the box's cap for showing `text`: its own cap, or the text's length when that is longer (and
// never below the length of what the box holds now, which it would cut). Called once before the text is
// put into the box and once after, the cap fits it.
void fitCapToText(QLineEdit* box, const QString& text);
// Shows `text` whole in the box, its cap fitted to it.
void showStoredText(QLineEdit* box, const QString& text);
// Makes `row` the mapper's current row (-1 for none), each box it maps showing its field whole.
void showMappedRow(QDataWidgetMapper* mapper, int row);

}  // namespace kestal
