#pragma once
// The browse window "frmtemp" over the dimming profiles of the open project: a grid of names and
// curves, the name of the current profile in a box, and Add, Delete, Refresh, Update and Close. Like a
// bound form, it writes the current record's edits when another record becomes current, on Update
// and when it closes.
#include "common/pending_edits.h"

#include <QWidget>

class QDataWidgetMapper;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kestal {

class RecordNavigator;
class TableRowsModel;

class ProfilesGridWindow : public QWidget, public PendingEdits {
    Q_OBJECT
  public:
    explicit ProfilesGridWindow(QWidget* parent = nullptr);
    ~ProfilesGridWindow() override;

    void cmdAddClick();
    void cmdDeleteClick();
    void cmdRefreshClick();
    void cmdUpdateClick();
    void cmdCloseClick();

    // The current record, -1 when there is none.
    int currentRecord() const;

    void submitPendingEdits() override { saveRecord(); }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void makeCurrent(int row);
    void currentRowChanged(int row, int previous);
    // Writes the current record's pending edits; shows the data error when that fails.
    bool saveRecord();
    void showDataError(const QString& error);

    bool deleting_ = false;
    TableRowsModel* model_;
    RecordNavigator* data1_;
    QTableView* dbGrid1_;
    QLabel* lblLabels_;
    QLineEdit* txtFields_;
    QDataWidgetMapper* mapper_;
    QPushButton* cmdAdd_;
    QPushButton* cmdDelete_;
    QPushButton* cmdRefresh_;
    QPushButton* cmdUpdate_;
    QPushButton* cmdClose_;
};

}  // namespace kestal
