#pragma once
// A window's activation as the program's windows know it: it counts each time the window becomes the
// active one coming from another of the program's windows (or from none). Returning to it from a
// message box, a file dialog or another program is no activation. Its deactivation, likewise, is another
// of the program's windows becoming the active one. A window that is hidden is no longer active, so
// showing it again is an activation.
//
// What the window does on activation runs right after the window system's activation has ended, not
// inside it. While a transfer runs, an activation runs nothing: what the window does on activation (it sends
// its address lines, among others) would land between the transfer's lines. It runs once the transfer has
// ended, when the window is still the active one then; a window left meanwhile wants nothing any more.
#include <QObject>
#include <functional>

class QWidget;
class QWindow;

namespace kestal {

class FormActivation : public QObject {
  public:
    // Watches `form` (a window of the window registry) for as long as it lives.
    FormActivation(QWidget* form, std::function<void()> activated, std::function<void()> deactivated = {});

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void focusWindowChanged(QWindow* window);
    void runActivation(quint64 activation);

    QWidget* form_;
    std::function<void()> activated_;
    std::function<void()> deactivated_;
    bool active_ = false;
    quint64 activations_ = 0;
};

}  // namespace kestal
