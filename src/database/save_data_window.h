#pragma once
// The save window "SaveData": copies the open project to a new project file and goes on with the open
// project ("Save a Copy") or with the copy ("Save and edit"). It stays loaded once shown; a finished
// save hides it.
#include <QWidget>

class QLabel;
class QPushButton;

namespace kestal {

class SaveDataWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSaveCopy = 0;
    static constexpr int kSaveAndEdit = 1;

    explicit SaveDataWindow(QWidget* parent = nullptr);

    // The save of button `index` (kSaveCopy or kSaveAndEdit).
    void command1Click(int index);

    // The window as a waiting notice while the windows are reloaded: visible, its message shown, its
    // buttons hidden and the window disabled; and back to its normal state, hidden.
    void showWaitNotice();
    void endWaitNotice();

  private:
    QPushButton* command1_[2];
    QLabel* label1_;
    QLabel* label2_;
    QLabel* label3_;
};

}  // namespace kestal
