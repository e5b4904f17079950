#pragma once
// "KVCUB485": drives the curtain motor of the module at the main window's address and writes its
// options. Opened by name from the diagnostic console.
#include "curtain_settings.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace kestal::radio {

class CurtainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CurtainWindow(QWidget* parent = nullptr);
    void command3Click();

  private:
    void buildControls();
    void check5Click(int index);
    void slider2Click(int index);
    CurtainOptions optionsShown() const;

    std::array<QPushButton*, kCurtainMotorButtons> cmdSet_{};
    std::array<QSlider*, 2> slider2_{};
    std::array<QCheckBox*, 4> check5_{};
    std::array<QCheckBox*, kCurtainMappingOptions> chkMapOpt_{};
    QComboBox* combo1_ = nullptr;
    QLabel* label8_ = nullptr;
    QPushButton* command3_ = nullptr;
    bool updating_ = false;
};

// Shows the window (created on first use).
void showCurtainWindow();

}  // namespace kestal::radio
