#pragma once
// A window's activation as the program's windows know it: it counts each time the window becomes the
// active one coming from another of the program's windows (or from none). Returning to it from a
// message box, a file dialog or another program is no activation.
#include <QObject>
#include <functional>

class QWidget;
class QWindow;

namespace kestal {

class FormActivation : public QObject {
  public:
    // Watches `form` (a window of the window registry) for as long as it lives.
    FormActivation(QWidget* form, std::function<void()> activated);

  private:
    void focusWindowChanged(QWindow* window);

    QWidget* form_;
    std::function<void()> activated_;
    bool active_ = false;
};

}  // namespace kestal
