#pragma once
// The window "ProntoCodes": the Pronto listing of the infra-red receiver's settings, rebuilt on
// "Refresh", one code copied to the clipboard by a double-click. The clipboard is touched only when a
// code is copied. A multi-room build lets events run between rooms; a settings change meanwhile
// abandons it and leaves the stale notice.
#include "pronto_listing.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace kestal::radio {

class ProntoCodesWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ProntoCodesWindow(QWidget* parent = nullptr);

    // Where the settings of a build come from (the infra-red window's lists).
    void setSettingsSource(std::function<ProntoSettings()> source) { settingsSource_ = std::move(source); }
    // Rebuilds the listing; ignored while a build runs.
    void updateProntoCodes();
    // The settings changed: the listing is stale, and a build under way stops.
    void markSettingsChanged();
    bool isBuilding() const { return building_; }
    // The listing as built, lines ended by CR LF.
    QString listing() const;

    void check1Click();
    void command1Click();  // Refresh
    void command2Click();  // Quit
    // After a double-click has selected the word under the pointer.
    void text1DoubleClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void showListing(const QString& text);

    std::function<ProntoSettings()> settingsSource_;
    QString listing_;
    bool building_ = false;
    quint64 generation_ = 0;

    QPlainTextEdit* text1_;
    QLabel* label1_;
    QLineEdit* text2_;
    QCheckBox* check1_;
    QProgressBar* progressBar1_;
};

// The one window, created hidden on first use.
ProntoCodesWindow* prontoCodesWindow();

}  // namespace kestal::radio
