#pragma once
// The reception settings window "ReceptionMode" (caption "Reception Desk"): where the installer sets
// up the desk. It holds the reception settings record for every reader of the desk: a reader creates it
// hidden, which loads the record; closing it stores what changed and unloads it, so the next reader
// loads the row afresh. Opening another project unloads it the same way.
#include "common/design_font.h"
#include "common/pending_edits.h"
#include "reception_settings.h"

#include <QHash>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace kestal {

class ReceptionMode : public QWidget, public PendingEdits {
    Q_OBJECT
  public:
    explicit ReceptionMode(QWidget* parent = nullptr);
    ~ReceptionMode() override;

    ReceptionSettings& settings() { return *settings_; }

    // "Show/update Reception Mode Panel".
    void command1Click();
    // "Show Password" / "Hide Password".
    void command2Click();
    // The three "Default" buttons: colour, button size, positions (after "Reset positions to defaults?").
    void command3Click();
    void command4Click();
    void command5Click();
    // "Change Font".
    void command6Click();
    // "...": shows or hides the picture list.
    void command7Click();

    // Stores the changes, reporting a store that fails; the window stays as it is.
    void submitPendingEdits() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void buildButtonControl();
    void buildSceneText();
    void buildButtonSize();
    void buildBackgroundColour();
    void buildPositions();
    void buildDescriptions();
    void buildChannelControl();
    void buildPictures();
    QLabel* label(QWidget* parent, const QString& text, int left, int top, int width);
    QLineEdit* fieldBox(QWidget* parent, const QString& field, const QString& name, int left, int top,
                        int width);
    // A box of a position or size, named in its message by `caption`
    // ("Width (Pixels) must be a whole number from 1 to 999999.").
    QLineEdit* numberBox(QWidget* parent, const QString& field, const QString& name, int left, int top,
                         int width, const QString& caption);
    void numberBoxLeft(const QString& field, const QLineEdit* box, const QString& caption);

    // Brings the controls that show `field` in line with the record.
    void showField(const QString& field);
    void showAllFields();
    void showColourText();
    void showSample();
    void enableCustomTexts();
    // The colour sliders: moving shows the swatch; letting go (or a key) writes the colour.
    void sliderMoved();
    void sliderReleased();
    void showSwatch();
    void hexBoxEdited(const QString& text);
    void pictureChosen();
    bool storeReporting(ReceptionSettings::Store what);

    ReceptionSettings* settings_;
    // The boxes of the text fields, by field.
    QHash<QString, QLineEdit*> fieldBoxes_;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check2_ = nullptr;
    std::array<QCheckBox*, kButtonOptionCount> check3_{};
    QCheckBox* check4_ = nullptr;
    std::array<QCheckBox*, kChannelOptionCount> check5_{};
    std::array<QLineEdit*, 7> text4_{};
    QLineEdit* text1_ = nullptr;
    QLineEdit* text10_ = nullptr;
    QLineEdit* text28_ = nullptr;
    QPlainTextEdit* text7_ = nullptr;
    QPushButton* command2_ = nullptr;
    std::array<QSlider*, 3> slider1_{};
    QFrame* frame3_ = nullptr;
    QListWidget* file1_ = nullptr;
    // Set while the window writes its own controls, so that their change signals do not write back.
    bool showing_ = false;
    int labelCount_ = 0;
    double samplePointSize_ = kDesignPointSize;
};

// The record every reader reads: the settings window's, which is created hidden when not loaded.
ReceptionSettings& receptionSettings();
// Shows the settings window (the main menu's "Reception Mode", the desk's Unlock, a successful unlock).
void showReceptionMode();
// What "Show/update Reception Mode Panel" does: shows the desk and applies the settings and the room's
// channel list to it. The desk sets it; until then the button does nothing.
std::function<void()>& receptionDeskUpdate();

}  // namespace kestal
