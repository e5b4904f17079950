#pragma once
// "Restore Defaults": returns the module(s) at the main window's address to their factory values for
// the chosen module type, optionally with the profile (the DMX module's default scenes).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kestal {

class RestoreWindow : public QWidget {
    Q_OBJECT
  public:
    explicit RestoreWindow(QWidget* parent = nullptr);

    // The reset, after the user's confirmation.
    void cmdRestoreClick();

  private:
    QComboBox* combo1_;
    QCheckBox* check1_;
    QPushButton* cmdRestore_;
};

// Shows the window (created on first use).
void showRestoreWindow();

}  // namespace kestal
