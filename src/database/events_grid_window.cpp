/*
 * Browses the Events table through two models: an editable one that feeds the text boxes through a
 * widget mapper, and a read-only one that feeds the grid with the rows on the current event's
 * channel. Moving, adding, deleting and refreshing all end in makeCurrent, which submits typed
 * text to the editable model, changes the row and rebinds the grid. Update submits the boxes, then
 * the model, then selects the grid's rows again. current_ ties these steps together: it names the
 * row the boxes belong to, and -1 means that there is nothing to submit.
 */
#include "events_grid_window.h"

#include "common/caption_fit.h"
#include "common/message_box.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/window_registry.h"
#include "record_navigator.h"
#include "table_rows_model.h"

#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace kestal {

namespace {

const QString kChannelColumn = QStringLiteral("Channel");

// The position in this list is also the index of the label, the box and the mapped model column in
// buildControls. It must hold at least kFields names, now 14, or the loop there would read past
// its end.
QList<TableRowsModel::Column> eventColumns() {
    QList<TableRowsModel::Column> columns;
    for (const char* name : {"Channel", "Comment", "DOW", "Enable", "Hour", "Level", "Macro", "Minute",
                             "Room", "Scene", "spare1", "spare2", "Trigger", "Type"})
        columns.append({QString::fromLatin1(name), QString::fromLatin1(name)});
    return columns;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    return result;
}

}  // namespace

// The models come before buildControls, which hands them to the grid and the mapper, and the
// select comes before makeCurrent, which needs the row count. A failed select is reported and the
// window is still set up.
EventsGridWindow::EventsGridWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmEvents"));
    setWindowTitle(QStringLiteral("Events"));
    primary_ = new TableRowsModel(gDatabasePath, QStringLiteral("Events"), eventColumns(), this);
    children_ = new TableRowsModel(gDatabasePath, QStringLiteral("Events"), eventColumns(), this);
    children_->setReadOnly(true);
    buildControls();
    if (!primary_->select())
        showMessage(QStringLiteral("Data error event hit err:") + primary_->lastError());
    makeCurrent(primary_->rowCount() > 0 ? 0 : -1);
}

EventsGridWindow::~EventsGridWindow() = default;

void EventsGridWindow::buildControls() {
    datPrimaryRS_ = new RecordNavigator(this);
    datPrimaryRS_->setObjectName(QStringLiteral("datPrimaryRS"));
    grdDataGrid_ = new QTableView(this);
    grdDataGrid_->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid_->setModel(children_);
    fitHeaderCaptions(grdDataGrid_->horizontalHeader());
    mapper_ = new QDataWidgetMapper(this);
    mapper_->setModel(primary_);
    // Typed text stays in the boxes until submit() is called, which makeCurrent and cmdUpdateClick
    // do; automatic submission would pass each field to the model as the user leaves it.
    mapper_->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);

    auto* fields = new QGridLayout;
    const QList<TableRowsModel::Column> columns = eventColumns();
    for (int i = 0; i < kFields; ++i) {
        lblLabels_[i] = new QLabel(columns[i].name + QLatin1Char(':'), this);
        lblLabels_[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        txtFields_[i] = new QLineEdit(this);
        txtFields_[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        lblLabels_[i]->setBuddy(txtFields_[i]);
        mapper_->addMapping(txtFields_[i], i);
        // Seven fields go below each other, then a second pair of columns starts: field 9 gets row
        // 2, its label column 2 and its box column 3.
        fields->addWidget(lblLabels_[i], i % 7, (i / 7) * 2);
        fields->addWidget(txtFields_[i], i % 7, (i / 7) * 2 + 1);
    }

    picButtons_ = new QWidget(this);
    picButtons_->setObjectName(QStringLiteral("picButtons"));
    cmdAdd_ = button(QStringLiteral("cmdAdd"), QStringLiteral("&Add"), picButtons_);
    cmdDelete_ = button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), picButtons_);
    cmdRefresh_ = button(QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh"), picButtons_);
    cmdUpdate_ = button(QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), picButtons_);
    cmdClose_ = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"), picButtons_);
    auto* buttons = new QHBoxLayout(picButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {cmdAdd_, cmdDelete_, cmdRefresh_, cmdUpdate_, cmdClose_})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(grdDataGrid_, 1);
    layout->addWidget(datPrimaryRS_);
    layout->addWidget(picButtons_);

    connect(datPrimaryRS_, &RecordNavigator::moveRequested, this, [this](int row) { makeCurrent(row); });
    connect(cmdAdd_, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    connect(cmdRefresh_, &QPushButton::clicked, this, [this] { cmdRefreshClick(); });
    connect(cmdUpdate_, &QPushButton::clicked, this, [this] { cmdUpdateClick(); });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { cmdCloseClick(); });
}

// A row outside the model, such as -1, means no current event. The old row's text is submitted
// while current_ still names it, so a caller that wants the text dropped sets current_ to -1
// first.
void EventsGridWindow::makeCurrent(int row) {
    // What was typed stays with the record it belongs to until Update writes it.
    if (current_ >= 0 && current_ < primary_->rowCount() && !mapper_->submit())
        showFailure(primary_->lastError());
    current_ = row >= 0 && row < primary_->rowCount() ? row : -1;
    showMappedRow(mapper_, current_);
    if (current_ < 0) {
        for (QLineEdit* box : txtFields_)
            box->clear();
    }
    datPrimaryRS_->setPosition(current_, primary_->rowCount());
    bindGrid();
}

void EventsGridWindow::bindGrid() {
    const QVariant channel =
        current_ >= 0
            ? primary_->data(primary_->index(current_, primary_->columnOf(kChannelColumn)), Qt::EditRole)
            : QVariant();
    // No current event, a null channel and an empty one all reach the filter as an invalid
    // QVariant; channel 0 reads as "0" and is filtered by its value.
    children_->setFilter(kChannelColumn, channel.toString().isEmpty() ? QVariant() : channel);
    if (!children_->select())
        showMessage(QStringLiteral("Data error event hit err:") + children_->lastError());
}

void EventsGridWindow::showFailure(const QString& description) {
    showMessage(description);
}

void EventsGridWindow::cmdAddClick() {
    // The new row exists before makeCurrent starts, which then submits the text typed for the
    // previous event and moves on.
    makeCurrent(primary_->appendRow());
}

void EventsGridWindow::cmdDeleteClick() {
    if (current_ < 0)
        return;
    // Puts the model's values back in the boxes, so text typed for the event being deleted is
    // dropped.
    mapper_->revert();
    const int row = current_;
    // The next event moves up to this index, and makeCurrent would otherwise submit the deleted
    // event's boxes into it. A failed delete restores the index.
    current_ = -1;
    if (!primary_->deleteRow(row)) {
        current_ = row;
        showFailure(primary_->lastError());
        return;
    }
    // Deleting row 4 of 5 gives min(4, 3) = 3, the new last event; deleting the only one gives
    // min(0, -1) = -1, no current event.
    makeCurrent(std::min(row, primary_->rowCount() - 1));
}

void EventsGridWindow::cmdRefreshClick() {
    // Keeps makeCurrent from submitting the old text into whichever event stands at that index
    // after the reload.
    current_ = -1;
    if (!primary_->select())
        showFailure(primary_->lastError());
    makeCurrent(primary_->rowCount() > 0 ? 0 : -1);
}

void EventsGridWindow::cmdUpdateClick() {
    if (current_ >= 0 && !mapper_->submit()) {
        showFailure(primary_->lastError());
        return;
    }
    if (!primary_->submitAll()) {
        showFailure(primary_->lastError());
        return;
    }
    // The current event's channel may have been edited, and the grid shows the written rows only
    // after a new select.
    bindGrid();
}

void EventsGridWindow::cmdCloseClick() {
    WindowRegistry::unload(this);
}

}  // namespace kestal
