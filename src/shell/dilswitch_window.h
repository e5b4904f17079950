#pragma once
// The Switch Settings window: a house and a room number (0 to 255 each) shown as the two banks of
// eight DIL switches a wireless module takes its address from. Typing a number sets the switches;
// clicking a switch changes the number. It only displays and converts: it sends and stores nothing.
#include "dil_switch_bits.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kestal {

class DILSW;

class DilswitchWindow : public QWidget {
    Q_OBJECT
  public:
    explicit DilswitchWindow(QWidget* parent = nullptr);
    ~DilswitchWindow() override;

    // Puts a text into the house or room box; it is tidied as if typed ("300" leaves "0").
    void setHouseText(const QString& text);
    void setRoomText(const QString& text);
    void setHouse(int number);
    void setRoom(int number);
    QString houseText() const;
    QString roomText() const;

  signals:
    // The box's text after tidying changed, whether typed, set or clicked on the switches.
    void houseChanged(const QString& text);
    void roomChanged(const QString& text);

  private:
    struct Bank {
        QLineEdit* box = nullptr;
        std::array<DILSW*, kDilSwitchCount> switches{};
        QString shownText;
    };

    void buildControls();
    void buildBank(Bank& bank, const QString& boxName, const QString& switchName, int leftTwips,
                   int switchWidthTwips);
    void numberBoxChanged(Bank& bank);
    void switchChanged(Bank& bank);

    Bank house_;
    Bank room_;
    QCheckBox* check1_ = nullptr;
    QLabel* image1_ = nullptr;
    // Set while a box is being tidied, so that the rewrites do not tidy again.
    bool tidying_ = false;
};

// What the main window and other windows call.
// The main window's house or room box changed: the window follows it (created hidden the first time).
void showHouseInSwitchSettings(const QString& houseText);
void showRoomInSwitchSettings(const QString& roomText);
// Help > Switch settings: shows the window.
void showSwitchSettings();

}  // namespace kestal
