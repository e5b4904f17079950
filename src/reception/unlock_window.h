#pragma once
// The unlock window "frmUnlock" ("Unlock"): leaving the reception desk for the setup program asks for
// the reception password (or the service code) here. It is shown empty every time.
#include <QWidget>
#include <functional>

class QLineEdit;

namespace kestal {

class UnlockWindow : public QWidget {
    Q_OBJECT
  public:
    explicit UnlockWindow(QWidget* parent = nullptr);

    // "Unlock", or Enter in the box: a right entry shows the main window and the settings window and
    // hides this one; a wrong one says "Wrong Password".
    void command1Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* text1_;
};

// Shows the main window on a successful unlock; the program sets the shell's, tests their own.
std::function<void()>& unlockMainWindowOpener();

}  // namespace kestal
