#pragma once
// The dialog "Clone Plate": a Clone button opens it for its clone type, Next copies the source device's
// values, and the announcement of a new device of the type enables Add, which gives that device the
// source's address (replace) or a fresh one and a copy of the source's row (add).
#include "clone_plan.h"
#include "common/window_registry.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kestal {

class ClonePlateWindow final : public QWidget {
    Q_OBJECT
  public:
    explicit ClonePlateWindow(QWidget* parent = nullptr);

    // The Clone button of a type's window: the dialog starts afresh for the type's clone.
    void open(const WiredDeviceProfile& profile);
    // Whether the dialog waits for a device of the type to announce setup mode.
    bool awaits(const WiredDeviceProfile& profile) const;
    // A device of the awaited type announced setup mode: Add is enabled.
    void takeDevice(const WiredDeviceProfile& profile);

    QString cloneType() const;
    void setCloneType(const QString& text);

  private:
    void buildControls();
    void connectControls();
    CloneMode mode() const;
    CommissioningBoxes boxes() const;
    void showBoxes(const CommissioningBoxes& boxes);
    void nextClicked();
    void addClicked();
    void quitClicked();

    QLineEdit* txtType_ = nullptr;
    QRadioButton* optAdd_ = nullptr;
    QRadioButton* optReplace_ = nullptr;
    QLineEdit* txtUid_ = nullptr;
    QLineEdit* txtRoom_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtDevice_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* cmdNextFreeDev_ = nullptr;
    QPushButton* cmdNext_ = nullptr;
    QLabel* lblAdd_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdQuit_ = nullptr;
};

// Sets the clone dialog's seams, through which the device windows open it and hand it announcements.
void registerClonePlateDialog();

// Registers the loaded window of class W (a wired setup window) as the source of its type's clones.
template <class W>
void registerCloneSourceWindow(const WiredDeviceProfile& profile) {
    registerCloneSource(profile.cloneLabel, []() -> std::optional<CloneSource> {
        if (const W* window = WindowRegistry::loaded<W>())
            return window->cloneSource();
        return std::nullopt;
    });
}

}  // namespace kestal
