#pragma once
// "Dimmable Compact Flourecent": the compact-fluorescent byte of the module at the main window's
// address. Opened by name from the diagnostic console.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kestal::radio {

class CflWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CflWindow(QWidget* parent = nullptr);
    void command1Click();

  private:
    void slider1Scroll();
    void slider1MouseUp();

    QSlider* slider1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check2_ = nullptr;
    QPushButton* command1_ = nullptr;
};

// Shows the window (created on first use).
void showCflWindow();

}  // namespace kestal::radio
