#pragma once
// The Communication window "Options": the link list and COM port of the project, and the bridge
// options and address. Its boxes are bound to the project's settings row; every edit is written there
// at once. One instance (WindowRegistry), created hidden the first time anything reads it.
#include "communication_settings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestal {

class OptionsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit OptionsWindow(QWidget* parent = nullptr);
    ~OptionsWindow() override;

    // Rebuilds the link list for the current link state.
    void updateComPortList();
    // Writes the bridge option bits of the two check boxes into the options box (and so the row).
    void updateCheck();

    // The configured COM port (0 = none) and the box that holds it.
    int commPortNumber() const;
    void setCommPortText(const QString& text);
    // Bridge options and address, as the bridge connection and the start-up use them.
    bool isBridgeEnabled() const;
    bool isAutoDetect() const;
    // Ticks or unticks "Enable" as the program does (then call updateCheck to keep it).
    void setBridgeEnabled(bool enabled);
    QString bridgeAddress() const;
    void setBridgeAddress(const QString& address);
    void setBridgeStatus(const QString& text);

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void buildControls();
    void loadSettings();
    void selectEntry(int index);
    void combo1Click();
    void text1Change();
    void text3Change();
    void changePort(int port);
    void command2Click();
    void writeField(const QString& column, const QString& text);

    CommunicationSettings settings_;
    bool loading_ = false;
    bool restoringSelection_ = false;

    QLabel* label1_;
    QComboBox* combo1_;
    QPushButton* command3_;
    QGroupBox* frame1_;
    QCheckBox* check1_[2];
    QLabel* label2_;
    QLineEdit* text2_;
    QLabel* lblBridgeIp_;
    QLabel* label3_;
    QPushButton* command2_;
    QPushButton* command1_;
    QLineEdit* text1_;
    QLineEdit* text3_;
};

// Lets the link show the window, see whether it is visible, and read and write its bridge options.
void registerCommunicationWindow();

}  // namespace kestal
