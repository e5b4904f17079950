#pragma once
// The chooser of bridges, shown when several bridges answer auto-detection.
#include <QWidget>

class QListWidget;

namespace kestal {

class ChooseBridgeWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ChooseBridgeWindow(QWidget* parent = nullptr);

    // Fills the list and selects its first line, as a click on it would (the window stays as it is).
    void setLines(const QStringList& lines);
    QListWidget* list() const { return list_; }
    // The 1-based position of the line selected last, 0 while none was; kept for the program's run.
    int chosenBridge() const { return chosenBridge_; }

  Q_SIGNALS:
    void bridgeChosen(int position);

  private:
    void lineClicked(int row);

    QListWidget* list_;
    int chosenBridge_ = 0;
};

}  // namespace kestal
