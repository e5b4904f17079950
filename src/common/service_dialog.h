#pragma once
// The dialogs of the program's services (message boxes, file, font, colour and printer dialogs) run an
// event loop of their own, and a window can unload meanwhile: the splash's timer, a project reload. A
// dialog owned by that window would be deleted in the middle of its run. So these dialogs belong to no
// window: each is shown over the window that is active when it opens, and only its caller deletes it.
#include <QDialog>
#include <QPointer>
#include <optional>
#include <utility>

namespace kestal {

// Stacks and places `dialog`, which has no parent, over the active window without its belonging to it;
// it is a service's dialog from then on.
void placeOverActiveWindow(QDialog* dialog);
// Whether `window` is a dialog of the program's services (a message box, a notice, a file, font, colour
// or printer dialog): one that only answers its caller, and sends nothing of its own.
bool isServiceDialog(const QWidget* window);
// Runs `dialog`, which has no parent, modally over the active window. Returns exec()'s result, or
// nothing when the dialog was deleted before it was answered.
std::optional<int> execOverActiveWindow(QDialog* dialog);

// A service's dialog, made without a parent and deleted with this holder (unless something deleted it
// first).
template <class D>
class ServiceDialog {
  public:
    template <class... Args>
    explicit ServiceDialog(Args&&... args) : dialog_(new D(std::forward<Args>(args)...)) {}
    ~ServiceDialog() { delete dialog_.data(); }
    ServiceDialog(const ServiceDialog&) = delete;
    ServiceDialog& operator=(const ServiceDialog&) = delete;

    D* get() const { return dialog_.data(); }
    D* operator->() const { return dialog_.data(); }
    // The dialog's answer, or nothing when it went away unanswered.
    std::optional<int> exec() { return execOverActiveWindow(dialog_.data()); }

  private:
    QPointer<D> dialog_;
};

}  // namespace kestal
