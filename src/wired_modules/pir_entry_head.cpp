/*
 * Builds the PIR part of the map editor inside a given frame and copies it to and from the
 * editor's state: gather reads the widgets into state.pir, show writes them back. The chosen
 * source decides through sourceChosen which controls can be used. Each change of the offset text
 * runs checkOffset, which compares it with the auto-off time supplied by the callback.
 */
#include "pir_entry_head.h"

#include "common/number_text.h"
#include "common/twips_placement.h"
#include "pir_map_entry_codec.h"
#include "pir_status_widgets.h"

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolTip>

namespace kestal {

namespace {

// Design geometry in twips, relative to the frame.
constexpr int kInset = 150;
constexpr int kRow = 315;
constexpr int kColumn = 2700;
constexpr int kSliderLeft = 2850;
constexpr int kSliderWidth = 540;

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, int top) {
    return placed(new QCheckBox(caption, parent), name, kInset, top, kColumn, kRow);
}

}  // namespace

// The slider runs against the light level: 1023 is 0 percent and 0 is 100 percent. A value of 768
// gives 255 / 10.23 = 24.93, which is rounded to 24.9.
QString pirLightTip(int sliderValue) {
    const double percent = (kPirLightMaximum - sliderValue) / 10.23;
    return spacedNumber(roundHalfEven(percent * 10) / 10.0) + QLatin1Char('%');
}

// The frame becomes the QObject parent and deletes this object along with its widgets, so the
// creator must not delete it after the frame is gone.
PirEntryHead::PirEntryHead(QGroupBox* frame, std::function<double()> autoOffSeconds)
    : QObject(frame), autoOffSeconds_(std::move(autoOffSeconds)) {
    frame->setTitle(QStringLiteral("Source"));
    optMovement_ = placed(new QRadioButton(QStringLiteral("Movement"), frame), QStringLiteral("optSource_0"),
                          kInset, 300, 1300, kRow);
    optAutoOff_ = placed(new QRadioButton(QStringLiteral("Auto Off"), frame), QStringLiteral("optSource_1"),
                         kInset + 1350, 300, 1300, kRow);
    chkResetTO_ = checkBox(frame, QStringLiteral("chkResetTO"), QStringLiteral("Enable Auto Off"), 760);
    chkExitDelay_ =
        checkBox(frame, QStringLiteral("chkExitDelay"), QStringLiteral("30 Second Exit Delay"), 1120);
    chkOnlyIfOff_ =
        checkBox(frame, QStringLiteral("chkOnlyIfOff"), QStringLiteral("Only if lights are OFF"), 1480);
    label4_ = placed(new QLabel(QStringLiteral("Seconds before Auto Off"), frame), QStringLiteral("Label4"),
                     kInset, 1960, kColumn, kRow);
    txtAutoOffset_ = placed(new QLineEdit(frame), QStringLiteral("txtAutoOffset"), kInset, 2300, 1100, kRow);
    lblAutoOffWarning_ = placed(new QLabel(QStringLiteral("Offset is greater than Auto Off Time.\n"
                                                          "This event will never be triggered!"),
                                           frame),
                                QStringLiteral("lblAutoOffWarning"), kInset, 2700, kColumn, 2 * kRow + 60);
    lblAutoOffWarning_->setWordWrap(true);
    QPalette red = lblAutoOffWarning_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblAutoOffWarning_->setPalette(red);
    lblAutoOffWarning_->hide();

    placed(new QLabel(QStringLiteral("Light"), frame), QStringLiteral("lblLight"), kSliderLeft, 300,
           kSliderWidth, kRow);
    sldrLight_ =
        placed(new PirLightSlider(frame), QStringLiteral("sldrLight"), kSliderLeft, 640, kSliderWidth, 4800);
    // The range has to be set before the value, because a QSlider ends at 99 by default and would
    // cut 1023 down to that.
    sldrLight_->setRange(0, kPirLightMaximum);
    sldrLight_->setPageStep(32);
    sldrLight_->setSingleStep(1);
    sldrLight_->setTickInterval(128);
    sldrLight_->setTickPosition(QSlider::TicksRight);
    sldrLight_->setValue(kPirLightMaximum);

    // clicked comes from the user's click and not from setChecked, so code that picks a source
    // itself, as below and in show, must call sourceChosen afterwards.
    connect(optMovement_, &QRadioButton::clicked, this, [this] { sourceChosen(); });
    connect(optAutoOff_, &QRadioButton::clicked, this, [this] { sourceChosen(); });
    connect(txtAutoOffset_, &QLineEdit::textChanged, this, [this] { checkOffset(); });
    // sliderMoved is sent only while the user drags the slider, so setting its value from code
    // brings up no tip.
    connect(sldrLight_, &QSlider::sliderMoved, this, [this](int value) { showLightTip(value); });
    optMovement_->setChecked(true);
    sourceChosen();
}

void PirEntryHead::gather(EntryEditState& state) const {
    PirEntryState& pir = state.pir;
    pir.atAutoOff = optAutoOff_->isChecked();
    pir.enableAutoOff = chkResetTO_->isChecked();
    pir.exitDelay = chkExitDelay_->isChecked();
    pir.onlyIfOff = chkOnlyIfOff_->isChecked();
    // The offset is passed on as raw text, so that the codec can refuse what is not a valid
    // number.
    pir.offsetText = txtAutoOffset_->text();
    pir.lightSlider = sldrLight_->value();
}

void PirEntryHead::show(const EntryEditState& state) {
    const PirEntryState& pir = state.pir;
    (pir.atAutoOff ? optAutoOff_ : optMovement_)->setChecked(true);
    // Called by hand since setChecked sends no clicked signal. It comes before the three options
    // are set because it clears them for "Auto Off", and the state should have the last word.
    sourceChosen();
    chkResetTO_->setChecked(pir.enableAutoOff);
    chkExitDelay_->setChecked(pir.exitDelay);
    chkOnlyIfOff_->setChecked(pir.onlyIfOff);
    lblAutoOffWarning_->hide();
    // setText sends textChanged only when the text differs. With an equal text the check is run
    // directly, or the warning hidden above would stay hidden even if it still applies.
    if (txtAutoOffset_->text() == pir.offsetText)
        checkOffset();
    else
        txtAutoOffset_->setText(pir.offsetText);
    sldrLight_->setValue(pir.lightSlider);
}

void PirEntryHead::sourceChosen() {
    const bool atAutoOff = optAutoOff_->isChecked();
    label4_->setEnabled(atAutoOff);
    txtAutoOffset_->setEnabled(atAutoOff);
    // The options belong to "Movement" only. They are cleared as well as disabled, so switching to
    // "Auto Off" and back leaves them unchecked.
    for (QCheckBox* option : {chkResetTO_, chkExitDelay_, chkOnlyIfOff_}) {
        if (atAutoOff)
            option->setChecked(false);
        option->setEnabled(!atAutoOff);
    }
}

void PirEntryHead::checkOffset() {
    const qint64 offset = roundHalfEven(numericValue(txtAutoOffset_->text()));
    // An offset of 0 never warns, and an offset equal to the auto-off time does: with a time of
    // 60, 60 warns and 59 does not. Without a callback there is nothing to compare with and the
    // warning stays hidden.
    lblAutoOffWarning_->setVisible(offset != 0 && autoOffSeconds_ && autoOffSeconds_() <= offset);
}

void PirEntryHead::showLightTip(int value) {
    const QString tip = pirLightTip(value);
    // The stored tip serves later hovering, while showText puts the number at the pointer at once
    // during the drag.
    sldrLight_->setToolTip(tip);
    QToolTip::showText(QCursor::pos(), tip, sldrLight_);
}

}  // namespace kestal
