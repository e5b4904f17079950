#include "stored_text_box.h"

#include <QLineEdit>
#include <QVariant>
#include <algorithm>

namespace kestal {

namespace {

// The box's own cap, recorded the first time a stored text is shown in it.
constexpr char kOwnCapProperty[] = "kestalOwnMaxLength";

int ownCap(QLineEdit* box) {
    const QVariant recorded = box->property(kOwnCapProperty);
    if (recorded.isValid())
        return recorded.toInt();
    box->setProperty(kOwnCapProperty, box->maxLength());
    return box->maxLength();
}

}  // namespace

void fitCapToText(QLineEdit* box, const QString& text) {
    // Never below what the box holds now: lowering the cap would cut that text and report the cut as
    // a change of the box.
    const int cap = std::max({ownCap(box), int(text.size()), int(box->text().size())});
    if (box->maxLength() != cap)
        box->setMaxLength(cap);
}

void showStoredText(QLineEdit* box, const QString& text) {
    fitCapToText(box, text);
    box->setText(text);
    fitCapToText(box, text);
}

}  // namespace kestal
