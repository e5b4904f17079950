#pragma once
// The PIR editor's controls in the keypad's place: the trigger source ("Movement" or "Auto Off") with
// the controls each enables, the offset before the auto-off with its warning, and the light level
// slider, which also shows the light the sensor measures.
#include "map_entry_editor.h"

#include <QObject>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kestal {

class PirLightSlider;

class PirEntryHead final : public QObject, public EntryHeadControls {
    Q_OBJECT
  public:
    // `autoOffSeconds` gives the sensor's auto-off time, against which the offset is checked.
    PirEntryHead(QGroupBox* frame, std::function<double()> autoOffSeconds);

    void gather(EntryEditState& state) const override;
    void show(const EntryEditState& state) override;

    PirLightSlider* lightSlider() const { return sldrLight_; }

  private:
    void sourceChosen();
    void checkOffset();
    void showLightTip(int value);

    std::function<double()> autoOffSeconds_;
    QRadioButton* optMovement_ = nullptr;
    QRadioButton* optAutoOff_ = nullptr;
    QLabel* label4_ = nullptr;
    QLineEdit* txtAutoOffset_ = nullptr;
    QLabel* lblAutoOffWarning_ = nullptr;
    QCheckBox* chkResetTO_ = nullptr;
    QCheckBox* chkExitDelay_ = nullptr;
    QCheckBox* chkOnlyIfOff_ = nullptr;
    PirLightSlider* sldrLight_ = nullptr;
};

// The tip of the light slider: the light level in percent, blank-led, one decimal.
QString pirLightTip(int sliderValue);

}  // namespace kestal
