#pragma once
// How far a long piece of work done in one go has come: a bar in a small dialog over the program's
// windows, which stay painted meanwhile but take no input until the work ends. Small pieces of work
// show nothing. Work that can stop anywhere without leaving anything half done may offer Cancel.
#include <QString>
#include <memory>

class QProgressDialog;

namespace kestal {

enum class WorkCancel { NotOffered, Offered };

class WorkProgress {
  public:
    // The dialog shows at once, with `text` over the bar, when the work has at least `shownFrom` steps.
    WorkProgress(const QString& text, int steps, int shownFrom, WorkCancel cancel = WorkCancel::NotOffered);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // `done` steps of the work are done.
    void setDone(int done);
    // The work turns out to have `steps` steps (a busy bar of none becomes one that moves).
    void setSteps(int steps);
    // Repaints a dialog of no steps (a busy bar) while work of unknown length goes on.
    void stillWorking();
    bool isShown() const { return dialog_ != nullptr; }
    // True once the user pressed Cancel (or closed the dialog); the work should stop at once.
    bool wasCancelled() const;

  private:
    void processEvents();

    std::unique_ptr<QProgressDialog> dialog_;
    WorkCancel cancel_;
};

}  // namespace kestal
