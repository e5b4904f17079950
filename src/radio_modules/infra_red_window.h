#pragma once
// The window "InfraRed": the ten stored settings of an infra-red receiver (table InfraRed), stepped
// through with a record bar, each list writing its position into the shown row at once; "Upload
// Settings" writes the shown settings to the module the main window addresses, and "Pronto codes"
// lists the codes they make. Showing a stored row only shows it: nothing of it is rewritten.
#include "common/pending_edits.h"
#include "infra_red_settings.h"
#include "pronto_listing.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLineEdit;

namespace kestal {
class BoundRecords;
class RecordNavigator;
}  // namespace kestal

namespace kestal::radio {

class InfraRedWindow : public QWidget, public PendingEdits {
    Q_OBJECT
  public:
    explicit InfraRedWindow(QWidget* parent = nullptr);
    ~InfraRedWindow() override;

    // The settings the lists show, for the Pronto listing.
    ProntoSettings prontoSettings() const;
    void submitPendingEdits() override;

    void command1Click();  // Upload Settings
    void command2Click();  // Pronto codes
    void command3Click();  // Help

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void buildLists();
    void fillLists();
    void connectLists();
    void rowShown(int row);
    // A list changed: the listing is stale and, unless a stored row is being shown, the row takes the
    // list's position.
    void listChanged(QLineEdit* box, int position);
    void modeChanged(int position);
    void applyModeEnabling(int position);

    BoundRecords* records_;
    bool showingRow_ = false;

    RecordNavigator* data1_;
    QComboBox* combo3_;
    QComboBox* combo4_;
    QComboBox* combo1_;
    std::array<QComboBox*, kIrCommandSlots> combo2_{};
    std::array<QLineEdit*, kIrRowFields> text1_{};
    QLineEdit* text2_;
    QLineEdit* text3_;
};

// The one window, created hidden on first use.
InfraRedWindow* infraRedWindow();
void showInfraRedWindow();

}  // namespace kestal::radio
