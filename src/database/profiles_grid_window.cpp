/*
 * Shows the Profiles table in a grid and the current row's name in an edit box. The grid's current
 * index alone says which record is current: buttons and navigator move it through makeCurrent, and
 * the selection model's signal runs currentRowChanged, which saves the row being left and brings
 * mapper, box and navigator to the new one. Edits travel in two stages, from the box to the model
 * through the mapper, then from the model to the database by submitAll.
 */
#include "profiles_grid_window.h"

#include "common/caption_fit.h"
#include "common/message_box.h"
#include "common/project_database.h"
#include "common/stored_text_box.h"
#include "common/window_registry.h"
#include "record_navigator.h"
#include "table_rows_model.h"

#include <QCloseEvent>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kestal {

namespace {

const QString kNameColumn = QStringLiteral("Profile Name");

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    return result;
}

}  // namespace

ProfilesGridWindow::ProfilesGridWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmtemp"));
    setWindowTitle(QStringLiteral("Profiles"));
    // The model must exist before buildControls, which hands it to the grid and the mapper and
    // looks up the name column in it.
    model_ = new TableRowsModel(
        gDatabasePath, QStringLiteral("Profiles"),
        {{kNameColumn, QStringLiteral("Profile Name")}, {QStringLiteral("data"), QStringLiteral("Data")}},
        this);
    buildControls();
    if (!model_->select())
        showDataError(model_->lastError());
    makeCurrent(model_->rowCount() > 0 ? 0 : -1);
}

ProfilesGridWindow::~ProfilesGridWindow() = default;

void ProfilesGridWindow::buildControls() {
    data1_ = new RecordNavigator(this);
    data1_->setObjectName(QStringLiteral("Data1"));
    dbGrid1_ = new QTableView(this);
    dbGrid1_->setObjectName(QStringLiteral("DBGrid1"));
    dbGrid1_->setModel(model_);
    dbGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGrid1_->horizontalHeader()->setStretchLastSection(true);
    fitHeaderCaptions(dbGrid1_->horizontalHeader());
    lblLabels_ = new QLabel(QStringLiteral("Profile Name:"), this);
    lblLabels_->setObjectName(QStringLiteral("lblLabels"));
    txtFields_ = new QLineEdit(this);
    txtFields_->setObjectName(QStringLiteral("txtFields"));
    lblLabels_->setBuddy(txtFields_);
    mapper_ = new QDataWidgetMapper(this);
    mapper_->setModel(model_);
    // Typed text reaches the model only on submit, which lets cmdDeleteClick discard it with
    // revert.
    mapper_->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    mapper_->addMapping(txtFields_, model_->columnOf(kNameColumn));

    cmdAdd_ = button(QStringLiteral("cmdAdd"), QStringLiteral("&Add"), this);
    cmdDelete_ = button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), this);
    cmdRefresh_ = button(QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh"), this);
    cmdUpdate_ = button(QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), this);
    cmdClose_ = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"), this);

    auto* field = new QHBoxLayout;
    field->addWidget(lblLabels_);
    field->addWidget(txtFields_, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd_, cmdDelete_, cmdRefresh_, cmdUpdate_, cmdClose_})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbGrid1_, 1);
    layout->addLayout(field);
    layout->addLayout(buttons);
    layout->addWidget(data1_);

    // Connected after setModel, because that call gives the view a new selection model and a
    // connection to an earlier one would no longer be heard.
    connect(dbGrid1_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                currentRowChanged(current.row(), previous.row());
            });
    connect(data1_, &RecordNavigator::moveRequested, this, [this](int row) { makeCurrent(row); });
    connect(cmdAdd_, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    connect(cmdRefresh_, &QPushButton::clicked, this, [this] { cmdRefreshClick(); });
    connect(cmdUpdate_, &QPushButton::clicked, this, [this] { cmdUpdateClick(); });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { cmdCloseClick(); });
}

int ProfilesGridWindow::currentRecord() const {
    return dbGrid1_->currentIndex().isValid() ? dbGrid1_->currentIndex().row() : -1;
}

void ProfilesGridWindow::makeCurrent(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        dbGrid1_->setCurrentIndex({});
        // Clearing an index that is already invalid sends no signal, so the empty state is set
        // directly. With -1 as the previous row this call saves nothing.
        currentRowChanged(-1, -1);
        return;
    }
    // Keeps the column the user is in: from row 2, column 1, a move to row 5 lands on row 5,
    // column 1.
    const int column = dbGrid1_->currentIndex().isValid() ? dbGrid1_->currentIndex().column() : 0;
    dbGrid1_->setCurrentIndex(model_->index(row, column));
}

void ProfilesGridWindow::currentRowChanged(int row, int previous) {
    // Leaving a record writes what was entered in it, as a bound form does.
    if (previous >= 0 && previous != row && !deleting_)
        saveRecord();
    // The mapper moves only after the save above, since submit writes to the row it still points
    // at; moving first would replace the typed text with the new row's name.
    showMappedRow(mapper_, row);
    if (row < 0)
        txtFields_->clear();
    data1_->setPosition(row, model_->rowCount());
    // Rows count from 0 and the caption from 1: row 0 reads "Record: 1", and no record (-1) reads
    // "Record: 0".
    data1_->setCaption(QStringLiteral("Record: %1").arg(row + 1));
}

bool ProfilesGridWindow::saveRecord() {
    // Without a mapped row there is no box text to pass on, but submitAll below still writes
    // whatever changes the model holds.
    if (mapper_->currentIndex() >= 0 && !mapper_->submit()) {
        showDataError(model_->lastError());
        return false;
    }
    if (!model_->submitAll()) {
        showDataError(model_->lastError());
        return false;
    }
    return true;
}

void ProfilesGridWindow::showDataError(const QString& error) {
    showMessage(QStringLiteral("Data error event hit err:") + error);
}

void ProfilesGridWindow::cmdAddClick() {
    makeCurrent(model_->appendRow());
    txtFields_->setFocus();
}

void ProfilesGridWindow::cmdDeleteClick() {
    const int row = currentRecord();
    if (row < 0)
        return;
    // Text typed for the row about to go is dropped first, so that no later submit carries it.
    mapper_->revert();
    // Removing a row can move the grid's current index and so run currentRowChanged; the flag
    // keeps that from saving while the deletion is under way.
    deleting_ = true;
    const bool deleted = model_->deleteRow(row);
    deleting_ = false;
    if (!deleted) {
        showDataError(model_->lastError());
        return;
    }
    // The row that moved up becomes current, or the new last one: deleting row 4 of 5 leaves 4
    // rows, and min(4, 3) gives 3. Deleting the only row gives min(0, -1) = -1, no record.
    makeCurrent(std::min(row, model_->rowCount() - 1));
}

void ProfilesGridWindow::cmdRefreshClick() {
    if (!model_->select())
        showDataError(model_->lastError());
    makeCurrent(model_->rowCount() > 0 ? 0 : -1);
}

void ProfilesGridWindow::cmdUpdateClick() {
    // Read before the save, so the same position can be made current again whatever the save does
    // to the grid's index.
    const int row = currentRecord();
    if (saveRecord())
        makeCurrent(row);
}

void ProfilesGridWindow::cmdCloseClick() {
    WindowRegistry::unload(this);
}

void ProfilesGridWindow::closeEvent(QCloseEvent* event) {
    saveRecord();
    QWidget::closeEvent(event);
}

}  // namespace kestal
