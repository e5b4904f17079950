#pragma once
// The file-open window "LoadData": lets the user choose another project file and switches the program
// to it. It exists only while the open runs and shows only its waiting message, while the chosen file is
// tested and the windows are reloaded.
#include <QWidget>

class QLabel;

namespace kestal {

class LoadDataWindow : public QWidget {
    Q_OBJECT
  public:
    explicit LoadDataWindow(QWidget* parent = nullptr);

    // The open: asks for a project file, tests and upgrades it, then unloads the windows and loads the
    // main window afresh on it, carrying the COM port in use over into it. Cancel, or a file that
    // cannot be used, leaves the open project.
    void openProject();

  private:
    QLabel* label1_;
};

// What File > Open does: loads the window, runs the open and unloads the window again.
void runLoadData();

}  // namespace kestal
