#pragma once
// The browse window "frmEvents" over the time-clock events of the open project: the fields of the
// current event in boxes, a grid of every event on the same channel, and Add, Delete, Refresh, Update
// and Close. Edits and new events wait until Update writes them all at once.
#include <QWidget>

class QDataWidgetMapper;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kestal {

class RecordNavigator;
class TableRowsModel;

class EventsGridWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kFields = 14;

    explicit EventsGridWindow(QWidget* parent = nullptr);
    ~EventsGridWindow() override;

    void cmdAddClick();
    void cmdDeleteClick();
    void cmdRefreshClick();
    void cmdUpdateClick();
    void cmdCloseClick();

    // The current event, -1 when there is none.
    int currentRecord() const { return current_; }

  private:
    void buildControls();
    void makeCurrent(int row);
    // Shows the events on the current event's channel.
    void bindGrid();
    void showFailure(const QString& description);

    int current_ = -1;
    TableRowsModel* primary_;
    TableRowsModel* children_;
    RecordNavigator* datPrimaryRS_;
    QTableView* grdDataGrid_;
    QLabel* lblLabels_[kFields];
    QLineEdit* txtFields_[kFields];
    QDataWidgetMapper* mapper_;
    QWidget* picButtons_;
    QPushButton* cmdAdd_;
    QPushButton* cmdDelete_;
    QPushButton* cmdRefresh_;
    QPushButton* cmdUpdate_;
    QPushButton* cmdClose_;
};

}  // namespace kestal
