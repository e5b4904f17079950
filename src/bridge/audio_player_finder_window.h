#pragma once
// The audio-player finder: lists the players the search found, and hands a double-clicked player to the
// editor that opened it (by the originator tag the editor wrote). One finder serves every editor; it
// searches when it is first loaded and keeps its list while hidden.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestal {

class AudioPlayerSearch;

class AudioPlayerFinderWindow : public QWidget {
    Q_OBJECT
  public:
    explicit AudioPlayerFinderWindow(QWidget* parent = nullptr);

    // Runs the search again ("Discover").
    void discover();
    QString originator() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing unloads the finder: its search stops at once, so that the next finder can bind its port.
    void closeEvent(QCloseEvent* event) override;

  private:
    void activated();
    void playerFound(const QString& line, bool linnDs);
    void searchEnded();
    void picked();

    AudioPlayerSearch* search_;
    QListWidget* lstSonos_;
    QCheckBox* chkUpdateAll_;
    QLineEdit* txtOriginator_;
    QPushButton* cmdDiscover_;
};

// Writes the originator tag into the finder (loading it, which searches) and shows it with the focus.
void showAudioPlayerFinder(const QString& originator);

}  // namespace kestal
