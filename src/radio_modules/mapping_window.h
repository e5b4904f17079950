#pragma once
// The Receiver Mapping window "Mapping": the project's Nodix receiver-link units and their mappings.
// The frame "Receiver" lists the units and addresses the one picked; below it the mappings of that unit
// are listed, edited (each change is stored at once), uploaded to the unit, reported as CSV and drawn
// as a diagram.
#include "common/staged_file.h"
#include "receiver_map_data.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestal {
class RecordNavigator;
}

namespace kestal::radio {

class MappingWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MappingWindow(QWidget* parent = nullptr);

    const QList<ReceiverAddress>& receivers() const { return receivers_; }
    const QList<ReceiverMapRecord>& records() const { return records_; }
    // The mapping in view (-1: none).
    int currentRecord() const { return current_; }

    void lstReceiversClick(int line);  // picks a receiver: addresses it and shows its mappings
    void lstMapClick(int line);
    void cmdAddClick();
    void cmdDeleteClick();
    void cmdUpdateClick();  // "Refresh List": recounts the circuits and reads the mappings again
    void command1Click();   // Upload Selected
    void command2Click();   // Upload All
    void command3Click();   // Ident
    void command5Click();   // Add New Receiver
    void command6Click();   // Report
    void cmdDiagramClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void connectControls();
    // Reads the receivers and the mappings of `receiver` (every mapping when none) and shows `row`.
    void readReceivers();
    void showReceiverMaps(std::optional<ReceiverAddress> receiver, int row = 0);
    void showRecord(int row);
    void fillReceiverList();
    void fillMapList();
    void fillChannelList();
    void showCircuitsFull();
    void showCircuitsShort();
    void enableMappingLists();
    // Stores the mapping in view after the user changed `change` on it.
    void store(const std::function<void(ReceiverMapRecord&)>& change);
    // The box list's text into the shown mapping when it is one whole number; otherwise the list shows
    // the mapping's box again.
    void takeTypedBox();
    void addressTyped();
    void sendAddress(bool room, bool channel);
    void formActivate();
    std::optional<ReceiverAddress> currentReceiver() const;
    ReceiverAddress typedReceiver() const;
    // A report not written leaves no part of it, and an old file of the name whole.
    FilePlacement writeReport(const QString& path);

    QList<ReceiverAddress> receivers_;
    QList<ReceiverMapRecord> records_;
    std::optional<ReceiverAddress> receiver_;
    int current_ = -1;
    CircuitUse use_{};
    // The Nodix number chosen, as the "ch:" line carries it (" 3").
    QString nodixText_;

    QListWidget* lstReceivers_;
    QLineEdit* text2_;
    QComboBox* combo6_;
    QListWidget* lstMap_;
    QCheckBox* check1_;
    QComboBox* combo1_;
    QComboBox* combo2_;
    QComboBox* combo3_;
    QComboBox* combo4_;
    QComboBox* combo5_;
    QLineEdit* text1_;
    QPushButton* command1_;
    RecordNavigator* data1_;
};

MappingWindow* showMappingWindow();

}  // namespace kestal::radio
