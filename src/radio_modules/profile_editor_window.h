#pragma once
// The window "ProfileEditor": the dimming profiles of table Profiles, one shaped at a time on a chart
// with a point slider (its SHIFT selection is the interpolation range) and a level slider, smoothed,
// and uploaded to the dimmer modules the main window addresses. The curve lives in the chart until its
// row is left; then it is stored, unless the profile is read-only.
#include "common/pending_edits.h"
#include "profile_curve.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

namespace kestal {
class BoundRecords;
}

namespace kestal::radio {

class ProfileChart;

class ProfileEditorWindow : public QWidget, public PendingEdits {
    Q_OBJECT
  public:
    explicit ProfileEditorWindow(QWidget* parent = nullptr);
    ~ProfileEditorWindow() override;

    const ProfileCurve& curve() const { return curve_; }
    int currentPoint() const { return currentPoint_; }
    InterpolationRange range() const { return range_; }
    bool isProfileReadOnly() const { return profileReadOnly_; }
    // The sliders' pop-up texts while they are dragged.
    QString pointPopupText() const;
    QString levelPopupText() const;
    void submitPendingEdits() override;

    void refreshProfileList();
    void cmdAddPlateClick();
    void cmdDeleteClick();
    void command1Click();           // Upload
    void command3Click(int index);  // 0 Disable, 1 Enable
    void command5Click();           // Smooth Curve
    // The point slider's mouse button went down or up, after the slider took it.
    void slider2MouseDown(Qt::KeyboardModifiers modifiers);
    void slider2MouseUp(Qt::KeyboardModifiers modifiers);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void buildCurveControls();
    void buildInterpolationControls();
    void setHelpContexts();
    void connectControls();
    void rowShown(int row);
    void nameChanged();
    void profileChosen(int index);
    // Makes the row current, storing the one left first.
    void showRow(int row);
    // Stores the chart into the shown row (writable profiles only) and writes the row's edits.
    void storeRow();
    void decodeProfileData();
    void encodeProfileData();
    void selectPoint(int point);
    void levelChosen(int sliderValue);
    void showLevelOfCurrentPoint();
    void setRange(int start, int length);
    void showCurve();
    InterpolationMode mode() const;

    BoundRecords* records_;
    ProfileCurve curve_{};
    int currentPoint_ = 32;
    InterpolationRange range_;
    bool profileReadOnly_ = false;
    // The user shaped the curve shown (a level, a smoothing) since it was read from its row.
    bool curveEdited_ = false;
    QList<qint64> profileBookmarks_;
    bool quiet_ = false;  // controls being set by code, not by the user

    QListWidget* lstProfiles_;
    QLineEdit* text1_;
    QLineEdit* profileData_;
    ProfileChart* chart_;
    QSlider* slider1_;
    QSlider* slider2_;
    QListWidget* list1_;
    QComboBox* combo1_;
    QCheckBox* check2_;
    QPushButton* command5_;
};

ProfileEditorWindow* showProfileEditor();

}  // namespace kestal::radio
