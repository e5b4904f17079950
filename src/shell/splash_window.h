#pragma once
// The splash screen shown while the program starts (it closes itself after a few seconds), and the
// same window as the About box, which stays until the user closes it.
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace kestal {

// The splash closes itself this long after it was shown.
inline constexpr qint64 kSplashTimeMs = 3500;

class SplashWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SplashWindow(QWidget* parent = nullptr);
    ~SplashWindow() override;

    // Shows the window as the splash: no button, closing itself after kSplashTimeMs.
    void showAsSplash();
    // Shows the window as the About box: the OK button shown, the timer off.
    void showAsAboutBox();
    bool isTimerEnabled() const { return timerEnabled_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void timerTick(quint64 generation);
    void unloadSelf();

    bool timerEnabled_ = false;
    // Each start of the timer gets a new generation; a tick of an older one is ignored.
    quint64 timerGeneration_ = 0;
    QFrame* frame1_;
    QLabel* image1_;
    QLabel* lblVersion_;
    QPushButton* command1_;
};

// Shows the splash at start-up; it is not waited for.
void showSplash();
// Shows the About box (the Help menu's About).
void showAboutBox();

}  // namespace kestal
