#pragma once
// The program's main window "KIVO" until the real one lands: a small terminal on the link that shows
// what the installation sends and sends each line typed, with the link's status panels and the
// Communication menu entry. Its loading does for the link what the main window's does: it opens the
// configured COM port when no other link is open and starts the decoder's polling.
#include <QMainWindow>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kestal {

class PlaceholderMainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit PlaceholderMainWindow(QWidget* parent = nullptr);
    ~PlaceholderMainWindow() override;

    // The loading: opens the link the start-up chose, or the configured COM port.
    void load();
    // Status-bar panels, numbered from 1.
    void setStatusPanel(int panel, const QString& text);
    QString statusPanel(int panel) const;

  private:
    QPlainTextEdit* console_;
    QLineEdit* input_;
    QLabel* panels_[2];
};

// The main-window hooks of the link: status panels, enabling around transfers, and the reload after
// the COM port was changed.
void registerPlaceholderMainWindowHooks();
// Loads and shows the window; hides it.
void showPlaceholderMainWindow();
void hidePlaceholderMainWindow();

}  // namespace kestal
