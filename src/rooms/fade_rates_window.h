#pragma once
// The Fade Rates window "Advanced": five sliders (Rate and Decay for scenes; Start Rate, Acceleration
// and Max Rate for the fade buttons), each written to the addressed module's memory as it is released,
// all five at once by "Update All", or the factory values by "Reset Defaults". Opened from the room
// editor for its room or one channel (gFadeRateChannel 0 or 1 to 15), the positions are also kept in
// that entry's fade rates; opened from the main window's menu (gFadeRateChannel -1) it works on the
// main window's address and keeps nothing. Opened from the editor, it hides itself once another of the
// program's windows becomes active.
#include "rooms_row_codec.h"

#include <QWidget>
#include <array>

class QLineEdit;
class QPushButton;

namespace kestal {
class FaderSlider;
}

namespace kestal::rooms {

class FadeRatesWindow : public QWidget {
    Q_OBJECT
  public:
    explicit FadeRatesWindow(QWidget* parent = nullptr);

    // Slider positions in the order Rate, Decay, Start Rate, Acceleration, Max Rate.
    FadeValues positions() const;
    // The fade-rate string the sliders were last loaded from or saved to (hidden box Text2).
    QString fadeRateText() const;
    bool uploadBusy() const { return uploadBusy_; }

    // The string to the sliders (nothing unless it has 10 characters).
    void loadFadeRates();
    // The sliders to the string, which snaps them to what it can hold, and to the editor's entry.
    void saveFadeRates();
    // Slider 0 to 4 let go after the user moved it (mouse or keys): its parameter is written at once
    // ("add:", "dat:"), without waiting.
    void sliderReleased(int slider);
    void command5Click();  // Update All
    void command1Click();  // Reset Defaults
    void command2Click();  // Help

  private:
    void buildControls();
    void formActivate();
    void formDeactivate();

    bool uploadBusy_ = false;
    std::array<FaderSlider*, kFadeParameters> sliders_{};
    QLineEdit* text1_;
    QLineEdit* text2_;
    QPushButton* command1_;
    QPushButton* command2_;
    QPushButton* command3_;
    QPushButton* command4_;
    QPushButton* command5_;
};

// The window, loaded on first use, shown and activated.
FadeRatesWindow* showFadeRatesWindow();

}  // namespace kestal::rooms
