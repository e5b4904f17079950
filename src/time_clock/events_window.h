#pragma once
// The window "Events": edits the time clock's timed events (table Events) one row at a time, shows all
// of them as a list of sentences, and uploads them to the clock or downloads them from it. Every edit
// is written to its row at once. The list is built again when the window is activated or clicked and
// after the edits that change a sentence.
#include "clock_event_table.h"

#include <QList>
#include <QWidget>
#include <array>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestal {

class EventsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit EventsWindow(QWidget* parent = nullptr);
    ~EventsWindow() override;

    void buildEventList();
    void cmdAddClick();
    // "Delete".
    void command2Click();
    void cmdUploadClick();
    void downloadClick();

    // The table position of the row being edited, -1 when the table has none.
    int currentPosition() const { return current_; }
    // The table position of the row each list line shows.
    const QList<int>& listRecordPositions() const { return listRecordPositions_; }
    const EventTable& table() const { return table_; }

  protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void buildControls();
    void buildTriggerFrame();
    void buildDays();
    void buildAction();
    void buildButtons();
    void connectControls();

    // The row and its controls.
    const EventRow* currentRow() const;
    void makeCurrent(int position);
    void showCurrentRow();
    void showTrigger(int trigger);
    void showType(int type);
    void showEnabled(bool enabled);
    // Writes one field of the current row; a failed write is reported with the engine's text.
    void setField(EventField field, std::optional<qint64> value);

    // Handlers of the edit controls.
    void activeClicked(bool checked);
    void dayClicked();
    void allDaysClicked();
    void triggerClicked(int trigger);
    void typeClicked(int type);
    void offsetEdited();
    void numberEdited(QLineEdit* box, double maximum, std::optional<EventField> field);
    void macroEdited();
    void macroLeft();
    void listLineChosen(int line);
    void roomFilterChosen();

    std::optional<int> filterRoom() const;
    void refillRoomFilter(const QList<int>& rooms);
    void selectLine(int line);
    void reportDatabaseError();

    EventTable table_;
    int current_ = -1;
    bool formLoaded_ = false;
    bool listBusy_ = false;
    bool filterReady_ = false;
    QList<int> listRecordPositions_;

    QListWidget* list1_ = nullptr;
    QComboBox* roomFilter_ = nullptr;
    QCheckBox* active_ = nullptr;
    QLineEdit* room_ = nullptr;
    QComboBox* channel_ = nullptr;
    QGroupBox* triggerFrame_ = nullptr;
    std::array<QRadioButton*, 3> option1_{};
    QLineEdit* hour_ = nullptr;
    QLabel* colon_ = nullptr;
    QLineEdit* minute_ = nullptr;
    QGroupBox* offsetFrame_ = nullptr;
    QLineEdit* ddOffset_ = nullptr;
    std::array<QRadioButton*, 2> option2_{};
    std::array<QCheckBox*, 7> check1_{};
    QPushButton* command4_ = nullptr;
    std::array<QRadioButton*, 3> eType_{};
    std::array<QLabel*, 3> typeLabels_{};
    QComboBox* sceneChoice_ = nullptr;
    QLineEdit* level_ = nullptr;
    QLineEdit* txtMacro_ = nullptr;
    QComboBox* cmboMacro_ = nullptr;
    QLineEdit* text8_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* cmdUpload_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command3_ = nullptr;
};

// Time Clock > Events: shows the window (created on first use).
void showEventsWindow();

}  // namespace kestal
