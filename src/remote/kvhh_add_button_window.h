#pragma once
// "Add Virtual Button" (frmKVHHAddButton): adds a virtual button to the zone and source the audio
// editor shows. "Quit" hides it, keeping its id and name for further additions.
#include "common/reloading_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestal {

class KvhhAddButtonWindow : public ReloadingWindow {
    Q_OBJECT
  public:
    explicit KvhhAddButtonWindow(QWidget* parent = nullptr);
    ~KvhhAddButtonWindow() override;

    void command1Click();
    void command2Click();

  protected:
    void formLoad() override;

  private:
    QLabel* label3_;
    QComboBox* combo1_;
    QLabel* label4_;
    QLineEdit* text4_;
    QPushButton* command1_;
    QPushButton* command2_;
};

}  // namespace kestal
