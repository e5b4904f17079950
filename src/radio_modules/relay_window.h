#pragma once
// "Relay Module Setup": switches the two relays of the module (KVCUB) at the main window's address,
// sends their timeouts and the changeover delay as they are typed, writes its options and latch time
// (Update) or its factory values (Default Values), and draws two wiring examples.
#include "relay_settings.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace kestal {
class FocusKeeper;
}

namespace kestal::radio {

class RelayWindow : public QWidget {
    Q_OBJECT
  public:
    explicit RelayWindow(QWidget* parent = nullptr);

    void command3Click();  // Update
    void command1Click();  // Default Values
    void command2Click();  // Help
    // Checks a timeout box, or the changeover box, as leaving it does; false when refused (the focus
    // then stays).
    bool validateTimeout(int relay);
    bool validateChangeover();

    // Where relay `relay`'s contact line ends, in twips below its pivot (negative: above it).
    int contactEndOffset(int relay) const { return contactEnd_[relay]; }
    // The wiring-example drawing groups shown (RelayWiringGroup bits).
    int wiringGroups() const { return wiring_.groups; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Contact;
    class Wiring;

    void buildControls();
    void buildRelayFrame(int relay);
    void buildFadeButtonFrame(int frame, const char* caption, int relayABox, int relayBBox);
    void formActivate();
    void tabStrip1Click();
    void check1Click(int relay);
    void check2Click(int relay);
    void sendTimeout(int relay);
    void check5Click(int index);
    void check3Click(int index);
    void showWiring();
    RelayOptions optionsShown() const;

    FocusKeeper* focusKeeper_;
    // The changeover box's text when it was last accepted, put back when a text is refused.
    QString acceptedChangeover_;
    bool updating_ = false;
    std::array<int, 2> contactEnd_{};
    RelayWiring wiring_;

    QTabBar* tabStrip1_ = nullptr;
    std::array<QGroupBox*, 3> frame1_{};
    std::array<QGroupBox*, 3> frame2_{};
    QGroupBox* frame3_ = nullptr;
    std::array<QLineEdit*, 2> text1_{};
    std::array<QCheckBox*, 2> check1_{};
    std::array<QCheckBox*, 2> check2_{};
    std::array<Contact*, 2> contact_{};
    std::array<QCheckBox*, 2> check3_{};
    std::array<QCheckBox*, 4> check4_{};
    std::array<QCheckBox*, 4> check5_{};
    QLabel* label8_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* text3_ = nullptr;
    QLabel* label2_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    Wiring* wiringPicture_ = nullptr;
};

// Shows the window (created on first use).
void showRelayWindow();

}  // namespace kestal::radio
