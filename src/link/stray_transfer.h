#pragma once
// A transfer begun by a stray of the running one (transfer_activity.h: a Refresh Room clicked
// while the mapping goes out) sends nothing and waits for nothing, so it runs to its end at once. What
// it shows meanwhile of its own is put back when it ends: the shared progress dialog keeps the running
// transfer's caption, bar and Cancel, and every window keeps the enabled state it had.
#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

namespace kestal {

class StrayTransfer {
  public:
    // Taken before the stray transfer changes anything.
    StrayTransfer();
    // Puts it back.
    ~StrayTransfer();
    StrayTransfer(const StrayTransfer&) = delete;
    StrayTransfer& operator=(const StrayTransfer&) = delete;

  private:
    struct Enabled {
        QPointer<QWidget> window;
        bool enabled;
    };
    QList<Enabled> windows_;
    bool dialogLoaded_ = false;
    bool dialogShown_ = false;
    QString caption_;
    QString step_;
    int minimum_ = 0;
    int maximum_ = 0;
    int value_ = 0;
};

}  // namespace kestal
