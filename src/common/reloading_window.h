#pragma once
// A window that closing unloads, as far as the user can tell: its loading runs each time it is shown
// after being created or closed, and closing it writes what it still holds.
#include <QWidget>

namespace kestal {

class ReloadingWindow : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

    // The loading has run since the window was created or last closed.
    bool isLoaded() const { return loaded_; }

  protected:
    virtual void formLoad() = 0;
    // Runs when the window closes.
    virtual void formUnload() {}
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool loaded_ = false;
};

}  // namespace kestal
