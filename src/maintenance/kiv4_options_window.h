#pragma once
// "KIV4 Options": the dimming mode, ballast interface, relay inhibit and profile switch of the
// four-channel module at the main window's address.
#include "kiv4_settings.h"

#include <QWidget>
#include <array>
#include <initializer_list>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kestal {

class Kiv4OptionsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit Kiv4OptionsWindow(QWidget* parent = nullptr);

    // What the controls ask the module to be.
    Kiv4Settings settings() const;
    void cmdUpdateClick();

  private:
    void buildControls();
    void addChoiceGroup(std::initializer_list<QRadioButton*> buttons);
    void formActivate();
    void option1Click(int index);
    void check1Click();

    std::array<QRadioButton*, 3> option1_{};
    std::array<QRadioButton*, 2> option2_{};
    std::array<QRadioButton*, 3> optDimMode_{};
    QCheckBox* check1_ = nullptr;
    QCheckBox* chkRelayInhibit_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QPushButton* cmdUpdate_ = nullptr;
};

// Shows the window (created on first use).
void showKiv4OptionsWindow();

}  // namespace kestal
