#include "stored_text_box.h"

#include <QAbstractItemModel>
#include <QDataWidgetMapper>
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

void fitMappedBoxes(QDataWidgetMapper* mapper, int row) {
    const QAbstractItemModel* model = mapper->model();
    if (!model || row < 0 || row >= model->rowCount())
        return;
    for (int section = 0; section < model->columnCount(); ++section) {
        if (auto* box = qobject_cast<QLineEdit*>(mapper->mappedWidgetAt(section)))
            fitCapToText(box, model->data(model->index(row, section), Qt::EditRole).toString());
    }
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

void showMappedRow(QDataWidgetMapper* mapper, int row) {
    fitMappedBoxes(mapper, row);
    mapper->setCurrentIndex(row);
    fitMappedBoxes(mapper, row);
}

}  // namespace kestal
