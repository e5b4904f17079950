/*
 * Shows one row of a database table at a time in a set of line edits and writes changes back when
 * asked. A mapper with a custom delegate carries text between the boxes and the table model, which
 * does the reading and writing. Boxes can be bound before or after open(), which builds a new
 * model, maps the remembered boxes to it and shows the first row. current_ is the row on show, or
 * -1 for none; moving to another row passes the edit check and saves the current one first.
 */
#include "bound_records.h"

#include "common/stored_text_box.h"
#include "record_navigator.h"
#include "table_rows_model.h"

#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QSet>
#include <QStyledItemDelegate>

namespace kestal {

// Hands a box of the chosen columns that the user emptied over as one blank, and leaves such a box
// empty when the blank comes back from the model, so what the user types next is not put after it.
class BoundRecords::BlankWhenEmptied : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Holds positions in columns_, not names. Columns outside the set get the standard delegate
    // behaviour.
    QSet<int> columns;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const auto* box = qobject_cast<QLineEdit*>(editor);
        if (box && columns.contains(index.column()) && box->text().isEmpty() &&
            index.data(Qt::EditRole).toString() == kBlank)
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // Emptying a box over a stored "abc" hands " " to the model, while an empty box over an empty
    // field takes the standard path.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const auto* box = qobject_cast<QLineEdit*>(editor);
        // A field stored empty and left so is no edit.
        if (box && columns.contains(index.column()) && box->text().isEmpty() &&
            !index.data(Qt::EditRole).toString().isEmpty()) {
            model->setData(index, kBlank, Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

  private:
    static inline const QString kBlank = QStringLiteral(" ");
};

BoundRecords::BoundRecords(QString table, QStringList columns, QObject* parent)
    : QObject(parent),
      table_(std::move(table)),
      columns_(std::move(columns)),
      mapper_(new QDataWidgetMapper(this)),
      blankWhenEmptied_(new BlankWhenEmptied(this)) {
    // Typed text stays in the boxes until save() submits it. Automatic submission would hand over
    // each box as it loses focus, before the edit check has run.
    mapper_->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    mapper_->setItemDelegate(blankWhenEmptied_);
}

BoundRecords::~BoundRecords() = default;

void BoundRecords::bind(QLineEdit* box, const QString& column) {
    const int index = static_cast<int>(columns_.indexOf(column));
    if (index < 0)
        return;
    // Remembered even when mapped at once, because open() clears the mapping and rebuilds it from
    // this list.
    bindings_.append({box, index});
    if (model_)
        mapper_->addMapping(box, index);
}

void BoundRecords::storeEmptiedAsBlank(const QString& column) {
    const int index = static_cast<int>(columns_.indexOf(column));
    if (index >= 0)
        blankWhenEmptied_->columns.insert(index);
}

void BoundRecords::setNavigator(RecordNavigator* navigator) {
    navigator_ = navigator;
    connect(navigator, &RecordNavigator::moveRequested, this, [this](int row) { show(row); });
}

bool BoundRecords::open(const QString& databasePath) {
    QList<TableRowsModel::Column> columns;
    for (const QString& column : std::as_const(columns_))
        columns.append({column, column});
    auto* model = new TableRowsModel(databasePath, table_, columns, this);
    mapper_->clearMapping();
    // The mapper moves to the new model before the old one is deleted, and the boxes are mapped
    // after that, since a mapping belongs to the model set at the time.
    mapper_->setModel(model);
    delete model_;
    model_ = model;
    for (const auto& [box, column] : std::as_const(bindings_)) {
        if (box)
            mapper_->addMapping(box, column);
    }
    current_ = -1;
    if (!reload())
        return false;
    show(0);
    return true;
}

bool BoundRecords::reload() {
    // With no current row, the next show() neither checks nor saves, so text typed before the
    // reload is dropped instead of landing in whichever row now has that number.
    current_ = -1;
    const bool read = model_ && model_->select();
    if (!read && model_)
        lastError_ = model_->lastError();
    showNothing();
    return read;
}

int BoundRecords::count() const {
    return model_ ? model_->rowCount() : 0;
}

void BoundRecords::setEditCheck(std::function<bool()> check) {
    editCheck_ = std::move(check);
}

void BoundRecords::show(int row) {
    // A refused check leaves the current row and its typed text in place. The check runs again
    // inside save(), so it must bear being called twice for one move.
    if (current_ >= 0 && editCheck_ && !editCheck_())
        return;
    if (current_ >= 0)
        save();
    if (row < 0 || row >= count()) {
        current_ = -1;
        showNothing();
        return;
    }
    current_ = row;
    // Each box shows its field whole, whatever its cap: a cut text would be handed back as an edit.
    showMappedRow(mapper_, row);
    if (navigator_)
        navigator_->setPosition(row, count());
    emit recordShown(row);
}

// Callers set current_ to -1 first; otherwise a later save() would submit the cleared boxes as
// edits.
void BoundRecords::showNothing() {
    mapper_->setCurrentIndex(-1);
    for (const auto& binding : std::as_const(bindings_)) {
        if (binding.first)
            binding.first->clear();
    }
    if (navigator_)
        navigator_->setPosition(-1, count());
    emit recordShown(-1);
}

bool BoundRecords::save() {
    if (!model_)
        return true;
    // A refusal here returns false without emitting saveFailed or changing lastError_.
    if (current_ >= 0 && editCheck_ && !editCheck_())
        return false;
    const bool handedOver = current_ < 0 || mapper_->submit();
    if (!handedOver)
        lastError_ = model_->lastError();
    // Runs even with no row on show or after a failed hand-over, so changes already pending in the
    // model are still written. If both steps fail, this error is the one reported.
    const bool written = model_->submitAll();
    if (!written)
        lastError_ = model_->lastError();
    if (!handedOver || !written)
        emit saveFailed(lastError_);
    return handedOver && written;
}

bool BoundRecords::remove(int row) {
    if (!model_)
        return false;
    if (current_ >= 0)
        mapper_->revert();
    current_ = -1;
    const bool removed = model_->deleteRow(row);
    if (!removed)
        lastError_ = model_->lastError();
    showNothing();
    return removed;
}

// Reads the model, so text typed but not yet submitted is not seen. An unknown column or a row out
// of range gives an invalid QVariant.
QVariant BoundRecords::value(int row, const QString& column) const {
    const int index = static_cast<int>(columns_.indexOf(column));
    if (!model_ || index < 0 || row < 0 || row >= count())
        return {};
    return model_->data(model_->index(row, index), Qt::EditRole);
}

std::optional<qint64> BoundRecords::rowIdOf(int row) const {
    return model_ ? model_->rowIdOf(row) : std::nullopt;
}

// Without a model the answer is -1, which show() treats as no row.
int BoundRecords::rowOfId(qint64 rowId) const {
    return model_ ? model_->rowOfId(rowId) : -1;
}

}  // namespace kestal
