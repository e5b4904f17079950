/*
 * Shows the relay module's settings on three tabs and sends them in two ways. Relay states,
 * timeouts and the changeover delay go out as lines as soon as they are changed and accepted,
 * while the options, latch time and factory values are written to module memory by Update or
 * Default Values. The event filter checks typed numbers when a box is left or Enter is pressed.
 * The drawing widgets paint from state kept in the window, so that state is set before they are
 * updated. Handlers that wait or show a message hold a QPointer to notice when the window has
 * gone.
 */
#include "relay_window.h"

#include "common/focus_validation.h"
#include "common/help.h"
#include "common/message_box.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"
#include "input_while_busy/input_while_busy.h"
#include "latch_after.h"
#include "link/command_channel.h"
#include "link/link_state.h"
#include "link/module_upload.h"
#include "link/reply_wait.h"
#include "link/transfer_guard.h"
#include "shell/control_panel.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

namespace kestal::radio {

namespace {

constexpr int kClientHeight = 5040;
constexpr int kHelpContext = 5200;
// The relay frames: relay B's lies this far right of relay A's.
constexpr int kRelayFrameLeft = 120;
// The frame and contact positions are used both to place the widgets and to compute the wiring's
// end points; a number changed in only one of those places would pull the lines off the contacts.
constexpr int kRelayFrameTop = 960;
constexpr int kRelayFrameStep = 3060;
// The contact drawing inside a relay frame, its pivot and fixed terminal inside the drawing.
constexpr int kContactLeft = 1440;
constexpr int kContactTop = 240;
constexpr int kPivotX = 240;
constexpr int kPivotY = 480;
constexpr int kTerminalX = 960;
// A switched contact's end lies this far below (on) or above (off) its pivot.
constexpr int kContactTravel = 240;
// The motor of the wiring examples, right of the relay frames.
constexpr int kMotorX = 7900;
// The motor lies beyond the narrow window width of 6180 twips, so it comes into view only when an
// example widens the window.
constexpr int kMotorY = 2040;
constexpr int kMotorRadius = 480;

// Adds up the frame, drawing and pivot offsets: relay 0 has its pivot at x 120 + 1440 + 240 = 1800
// and y 960 + 240 + 480 = 1680, and relay 1 lies 3060 further right.
QPoint pivotInWindow(int relay) {
    return {kRelayFrameLeft + kRelayFrameStep * relay + kContactLeft + kPivotX,
            kRelayFrameTop + kContactTop + kPivotY};
}

// For relay 0 this gives 1800 + 720 = 2520 and 1680 + 240 = 1920, the spot where Contact paints
// its terminal.
QPoint terminalInWindow(int relay) {
    return pivotInWindow(relay) + QPoint(kTerminalX - kPivotX, kContactTravel);
}

// Geometry stays in twips until this last step, so the painting code can use the same numbers as
// the control layout.
QPoint inPixels(const QPoint& twips) {
    return {twipsToPixels(twips.x()), twipsToPixels(twips.y())};
}

void drawPath(QPainter& painter, std::initializer_list<QPoint> twips) {
    QPolygon path;
    for (const QPoint& point : twips)
        path << inPixels(point);
    painter.drawPolyline(path);
}

void drawText(QPainter& painter, const QPoint& twips, const QString& text) {
    painter.drawText(inPixels(twips), text);
}

}  // namespace

// A relay's contact: a pivot, the fixed terminal and the blade between, closed while the relay is on.
class RelayWindow::Contact : public QWidget {
  public:
    Contact(RelayWindow* window, int relay, QWidget* frame) : QWidget(frame), window_(window), relay_(relay) {
        // Clicks pass through the drawing to whatever lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().windowText().color(), 2));
        painter.setBrush(palette().windowText());
        // These points count from the contact's own corner, unlike pivotInWindow, which counts
        // from the window's.
        const QPoint pivot = inPixels({kPivotX, kPivotY});
        const QPoint terminal = inPixels({kTerminalX, kPivotY + kContactTravel});
        const int dot = twipsToPixels(45);
        painter.drawEllipse(pivot, dot, dot);
        painter.drawEllipse(terminal, dot, dot);
        // An offset of +240 puts the blade's end at y 720, on the terminal; -240 puts it at 240,
        // well above it, so the contact looks open.
        painter.drawLine(pivot, inPixels({kTerminalX, kPivotY + window_->contactEndOffset(relay_)}));
    }

  private:
    RelayWindow* window_;
    int relay_;
};

// The wiring examples, drawn over the window in its design coordinates.
class RelayWindow::Wiring : public QWidget {
  public:
    explicit Wiring(RelayWindow* window) : QWidget(window), window_(window) {
        setObjectName(QStringLiteral("Wiring"));
        // This widget covers the whole window, so without the attribute it would take the clicks
        // meant for the controls beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // With no example ticked there is nothing to paint and the frames show through.
        const int groups = window_->wiringGroups();
        if (groups == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(160, 0, 0), 2));
        const QPoint a = terminalInWindow(0);
        const QPoint b = terminalInWindow(1);
        // The motor's leads end 240 twips outside its circle, at x 7180 and 8620, and the supply
        // paths below join them there.
        const QPoint motorLeft(kMotorX - kMotorRadius - 240, kMotorY);
        const QPoint motorRight(kMotorX + kMotorRadius + 240, kMotorY);
        if (groups & MotorShapes) {
            const int r = twipsToPixels(kMotorRadius);
            painter.drawEllipse(inPixels({kMotorX, kMotorY}), r, r);
            painter.drawLine(inPixels(motorLeft), inPixels({kMotorX - kMotorRadius, kMotorY}));
            painter.drawLine(inPixels({kMotorX + kMotorRadius, kMotorY}), inPixels(motorRight));
        }
        if (groups & (AcLines | DcLines)) {
            // Relay A's terminal runs below the frames to the motor's left winding.
            drawPath(painter,
                     {a, {a.x() + 240, a.y()}, {a.x() + 240, 3480}, {motorLeft.x(), 3480}, motorLeft});
            // Each contact's pivot gets a short feed upwards, marked L for the AC example and +
            // for the DC one.
            for (int relay = 0; relay < 2; ++relay) {
                const QPoint pivot = pivotInWindow(relay);
                drawPath(painter, {pivot, {pivot.x(), pivot.y() - 360}});
                drawText(painter, {pivot.x() + 60, pivot.y() - 240},
                         (groups & AcLines) ? QStringLiteral("L") : QStringLiteral("+"));
            }
        }
        if (groups & AcLines) {
            // Relay B's terminal feeds the second field; the motor's common goes to neutral.
            drawPath(painter, {b,
                               {6480, b.y()},
                               {6480, kMotorY - kMotorRadius - 240},
                               {kMotorX, kMotorY - kMotorRadius - 240},
                               {kMotorX, kMotorY - kMotorRadius}});
            drawPath(painter, {motorRight, {9360, kMotorY}});
            drawText(painter, {9420, kMotorY + 90}, QStringLiteral("N"));
        }
        if (groups & DcLines) {
            // Relay B's terminal reaches the motor's other side, so either relay reverses it.
            drawPath(painter, {b, {6480, b.y()}, {6480, 1320}, {8880, 1320}, {8880, kMotorY}, motorRight});
        }
        // relayWiring sets this group only together with DcLines, so the cell appears only beside
        // the DC paths.
        if (groups & DcShapes) {
            // The supply: a cell whose terminals feed the contacts' commons.
            painter.drawLine(inPixels({9000, 2640}), inPixels({9480, 2640}));
            painter.drawLine(inPixels({9120, 2760}), inPixels({9360, 2760}));
            drawText(painter, {9540, 2700}, QStringLiteral("+"));
            drawText(painter, {9540, 2880}, QStringLiteral("-"));
        }
    }

  private:
    RelayWindow* window_;
};

// Builds the controls, connects them and then sets the starting state. The click handlers hang on
// clicked, which setChecked does not emit, so ticking boxes here or in other methods sends no line
// to the module.
RelayWindow::RelayWindow(QWidget* parent) : QWidget(parent), focusKeeper_(new FocusKeeper(this)) {
    buildControls();
    setHelpContext(this, kHelpContext);
    installHelpKey(this);

    connect(tabStrip1_, &QTabBar::currentChanged, this, [this] { tabStrip1Click(); });
    for (int relay = 0; relay < 2; ++relay) {
        connect(check1_[relay], &QCheckBox::clicked, this, [this, relay] { check1Click(relay); });
        connect(check2_[relay], &QCheckBox::clicked, this, [this, relay] { check2Click(relay); });
        // The filter on the text boxes is what starts their validation; they have no other
        // handler.
        text1_[relay]->installEventFilter(this);
    }
    text3_->installEventFilter(this);
    for (int i = 0; i < int(check5_.size()); ++i)
        connect(check5_[i], &QCheckBox::clicked, this, [this, i] { check5Click(i); });
    for (int i = 0; i < int(check3_.size()); ++i)
        connect(check3_[i], &QCheckBox::clicked, this, [this, i] { check3Click(i); });
    connect(command1_, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { command2Click(); });
    connect(command3_, &QPushButton::clicked, this, [this] { command3Click(); });
    new FormActivation(this, [this] { formActivate(); });

    // Items are added in table order, because command3Click uses the list's index to look up the
    // byte in the same table.
    for (const LatchAfterChoice& choice : kLatchAfterChoices)
        combo1_->addItem(QString::fromLatin1(choice.text));
    combo1_->setCurrentIndex(0);
    // The latch list belongs to momentary action, which starts unticked; check5Click opens it
    // later.
    combo1_->setEnabled(false);
    label8_->setEnabled(false);
    // The tabs were added before currentChanged was connected, so the frames of the first tab have
    // to be shown by hand.
    tabStrip1Click();
    for (int relay = 0; relay < 2; ++relay) {
        contactEnd_[relay] = -kContactTravel;
        text1_[relay]->setEnabled(false);
    }
    // Must follow tabStrip1Click, which shows this letter again through showWiring.
    label2_->hide();
    // Box 0 is relay B of the fade-up button and box 3 is relay A of the fade-down button, so the
    // two buttons start on opposite relays.
    check4_[0]->setChecked(true);
    check4_[3]->setChecked(true);
}

void RelayWindow::buildControls() {
    setObjectName(QStringLiteral("frmRelay"));
    setWindowTitle(QStringLiteral("Relay Module Setup"));
    resize(twipsToPixels(kRelayNarrowWidth), twipsToPixels(kClientHeight));

    placed(new QLabel(QStringLiteral("Current Selection:"), this), QStringLiteral("Label1"), 120, 150, 1560,
           255);
    text2_ = placed(new QLineEdit(this), QStringLiteral("Text2"), 1740, 120, 4320, 315);
    text2_->setReadOnly(true);
    tabStrip1_ = placed(new QTabBar(this), QStringLiteral("TabStrip1"), 120, 540, 5940, 375);
    // The order matters: tabStrip1Click picks the frames by tab index.
    for (const char* tab : {"Latching Mode", "Fade Buttons", "Options"})
        tabStrip1_->addTab(QString::fromLatin1(tab));

    for (int relay = 0; relay < 2; ++relay)
        buildRelayFrame(relay);
    // The examples frame is the third of frame1_, so it appears and hides together with the two
    // relay frames.
    frame1_[2] = placed(new QGroupBox(QStringLiteral("Wiring Examples"), this), QStringLiteral("Frame1_2"),
                        120, 3600, 5940, 720);
    const char* examples[] = {"3 Wire AC Motor", "DC Motor"};
    const char* exampleTips[] = {"A 2 field motor example", "A reversible DC motor example"};
    for (int i = 0; i < 2; ++i) {
        check3_[i] = placed(new QCheckBox(QString::fromLatin1(examples[i]), frame1_[2]),
                            QStringLiteral("Check3_%1").arg(i), 240 + 2880 * i, 300, 2160, 285);
        check3_[i]->setToolTip(QString::fromLatin1(exampleTips[i]));
    }

    frame2_[0] = placed(new QGroupBox(QStringLiteral("Options"), this), QStringLiteral("Frame2_0"), 120, 960,
                        2880, 3360);
    // The captions follow the order of RelayOptionBoxes::Box, since check5_ is indexed with that
    // enum.
    const char* options[] = {"Enable Fade Up/Down", "Enable Momentry Action", "Enable Latching Action",
                             "Enable Stop on Changeover"};
    for (int i = 0; i < int(check5_.size()); ++i)
        check5_[i] = placed(new QCheckBox(QString::fromLatin1(options[i]), frame2_[0]),
                            QStringLiteral("Check5_%1").arg(i), 120, 300 + 360 * i, 2640, 285);
    label8_ = placed(new QLabel(QStringLiteral("Latch After"), frame2_[0]), QStringLiteral("Label8"), 120,
                     1860, 1200, 255);
    combo1_ = placed(new QComboBox(frame2_[0]), QStringLiteral("Combo1"), 1320, 1800, 1440, 315);
    command3_ = placed(new QPushButton(QStringLiteral("Update"), frame2_[0]), QStringLiteral("Command3"), 600,
                       2700, 1680, 375);
    // In each pair relay B has the lower box number although relay A stands on the left.
    // optionsShown reads the boxes by these numbers, so both must agree.
    buildFadeButtonFrame(1, "FADE UP Button", 1, 0);
    buildFadeButtonFrame(2, "FADE DOWN Button", 3, 2);

    frame3_ = placed(new QGroupBox(QStringLiteral("Changeover"), this), QStringLiteral("Frame3"), 120, 960,
                     5940, 2400);
    text3_ = placed(new QLineEdit(frame3_), QStringLiteral("Text3"), 240, 360, 900, 315);
    placed(new QLabel(QStringLiteral("Timeout (1/100th Seconds)"), frame3_), QStringLiteral("Label7"), 1260,
           390, 3000, 255);
    auto* caution =
        placed(new QLabel(QStringLiteral("This feature creates a pause if the motor is reversed thus "
                                         "giving time for the motor to stop.  CAUTION:  Reducing this "
                                         "delay can cause damage to the motor and the relay module."),
                          frame3_),
               QStringLiteral("Label6"), 240, 900, 5460, 1200);
    caution->setWordWrap(true);
    caution->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    command1_ = placed(new QPushButton(QStringLiteral("Default Values"), this), QStringLiteral("Command1"),
                       120, 4500, 1800, 375);
    command1_->setToolTip(QStringLiteral("Returns units to their factory preset values"));
    command2_ = placed(new QPushButton(QStringLiteral("Help"), this), QStringLiteral("Command2"), 4260, 4500,
                       1800, 375);

    // The drawing lies over the frames; the motor's letter over the drawing.
    wiringPicture_ = new Wiring(this);
    // Sized for the wide window from the start; the narrow width just cuts off the right part.
    wiringPicture_->setGeometry(0, 0, twipsToPixels(kRelayWideWidth), twipsToPixels(kClientHeight));
    label2_ = placed(new QLabel(QStringLiteral("M"), this), QStringLiteral("Label2"), kMotorX - 150,
                     kMotorY - 150, 300, 300);
    label2_->setAlignment(Qt::AlignCenter);
}

void RelayWindow::buildRelayFrame(int relay) {
    QGroupBox* frame =
        placed(new QGroupBox(relay == 0 ? QStringLiteral("RELAY A") : QStringLiteral("RELAY B"), this),
               QStringLiteral("Frame1_%1").arg(relay), kRelayFrameLeft + kRelayFrameStep * relay,
               kRelayFrameTop, 2880, 2400);
    frame1_[relay] = frame;
    check1_[relay] = placed(new QCheckBox(QStringLiteral("OFF"), frame),
                            QStringLiteral("Check1_%1").arg(relay), 240, 600, 960, 285);
    // The position must be the one pivotInWindow uses, or the wiring would miss the contact.
    contact_[relay] = placed(new Contact(this, relay, frame), QStringLiteral("Line1_%1").arg(relay),
                             kContactLeft, kContactTop, 1200, 960);
    // The starting 60.0 is only shown; it reaches the module once the timeout is enabled.
    text1_[relay] = placed(new QLineEdit(QStringLiteral("60.0"), frame),
                           QStringLiteral("Text1_%1").arg(relay), 240, 1380, 900, 315);
    text1_[relay]->setToolTip(QStringLiteral("Timeout in seconds"));
    placed(new QLabel(QStringLiteral("Seconds"), frame), QStringLiteral("Label3_%1").arg(relay), 1260, 1410,
           1000, 255);
    check2_[relay] = placed(new QCheckBox(QStringLiteral("Timeout Enable"), frame),
                            QStringLiteral("Check2_%1").arg(relay), 240, 1860, 2160, 285);
}

void RelayWindow::buildFadeButtonFrame(int frame, const char* caption, int relayABox, int relayBBox) {
    QGroupBox* box =
        placed(new QGroupBox(QString::fromLatin1(caption), this), QStringLiteral("Frame2_%1").arg(frame),
               3180, frame == 1 ? 960 : 2700, 2880, 1620);
    frame2_[frame] = box;
    check4_[relayABox] = placed(new QCheckBox(QStringLiteral("Relay A"), box),
                                QStringLiteral("Check4_%1").arg(relayABox), 240, 300, 1200, 285);
    check4_[relayBBox] = placed(new QCheckBox(QStringLiteral("Relay B"), box),
                                QStringLiteral("Check4_%1").arg(relayBBox), 1560, 300, 1200, 285);
    auto* hint = placed(new QLabel(QStringLiteral("Select relays energised while button is depressed"), box),
                        QStringLiteral("Label4_%1").arg(frame - 1), 240, 720, 2520, 600);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void RelayWindow::formActivate() {
    text3_->setText(QStringLiteral("50"));
    // Gives validateChangeover a value to fall back on before the user has entered one. Nothing is
    // sent here.
    acceptedChangeover_ = text3_->text();
    // The control panel may not be loaded; the line then keeps its labels with nothing after them.
    const ControlPanel* panel = loadedControlPanel();
    text2_->setText(QStringLiteral("House:") + (panel ? panel->houseInForce() : QString()) +
                    QStringLiteral(" Room:") + (panel ? panel->roomInForce() : QString()) +
                    QStringLiteral(" Channel:") + (panel ? panel->selectedChannelText() : QString()));
    text2_->setEnabled(true);
}

void RelayWindow::tabStrip1Click() {
    // The examples are unticked on each tab change, as the wiring is painted over the whole window
    // and would otherwise cover the other tabs too.
    for (QCheckBox* example : check3_)
        example->setChecked(false);
    showWiring();
    const int tab = tabStrip1_->currentIndex();
    // Frames 0 to 2 of both groups are switched in one pass, so just one group is visible at a
    // time, or neither on the third tab.
    for (int i = 0; i < 3; ++i) {
        frame1_[i]->setVisible(tab == 0);
        frame2_[i]->setVisible(tab == 1);
    }
    frame3_->setVisible(tab == 2);
}

void RelayWindow::check1Click(int relay) {
    const bool on = check1_[relay]->isChecked();
    check1_[relay]->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    // The offset is stored before the repaint because Contact reads it from the window while
    // painting.
    contactEnd_[relay] = on ? kContactTravel : -kContactTravel;
    contact_[relay]->update();
    if (ControlPanel* panel = loadedControlPanel())
        panel->showStoreButton();
    // The line states both relays, so the other box is read too: switching B on while A is on
    // sends 192, and leaving A out would switch it off.
    sendToMainWindowModules(relayLevelLine(check1_[0]->isChecked(), check1_[1]->isChecked()));
}

void RelayWindow::check2Click(int relay) {
    // The time can be edited only while the timeout is on. Ticking sends the box's time and
    // unticking sends 0.
    text1_[relay]->setEnabled(check2_[relay]->isChecked());
    sendTimeout(relay);
}

void RelayWindow::sendTimeout(int relay) {
    // 0 is the module's "timeout off", and it stays in place when the box is unticked.
    int halfSeconds = 0;
    if (check2_[relay]->isChecked()) {
        // A box left holding a refused value (its message is shown as it is left) sends nothing: the
        // module's byte cannot hold it.
        const std::optional<int> accepted = relayTimeoutHalfSeconds(text1_[relay]->text());
        if (!accepted)
            return;
        halfSeconds = *accepted;
    }
    sendToMainWindowModules(relayTimeoutLines(relay, halfSeconds));
}

bool RelayWindow::validateTimeout(int relay) {
    const std::optional<int> halfSeconds = relayTimeoutHalfSeconds(text1_[relay]->text());
    if (!halfSeconds) {
        // The window can be destroyed while the message is open, so the pointer is tested before
        // its members are used again.
        QPointer<RelayWindow> self(this);
        showMessage(QStringLiteral("Number must be between 0.5 and 127"), MessageButtons::Ok,
                    MessageIcon::Critical, QStringLiteral("Out of Range"));
        if (self)
            focusKeeper_->keep(text1_[relay]);
        return false;
    }
    // The box shows the value in force: 2.7 becomes 2.5. This comes before sendTimeout, which
    // reads the text again, so box and module get the same number.
    text1_[relay]->setText(relayTimeoutText(*halfSeconds));
    sendTimeout(relay);
    return true;
}

bool RelayWindow::validateChangeover() {
    const std::optional<int> delay = relayChangeoverDelay(text3_->text());
    if (!delay) {
        QPointer<RelayWindow> self(this);
        showMessage(QStringLiteral("Number must be between 0 and 500"), MessageButtons::Ok,
                    MessageIcon::Critical, QStringLiteral("Out of Bounds"));
        if (!self)
            return false;
        // Never a shorter delay than the one accepted: the shortest can damage the motor.
        text3_->setText(acceptedChangeover_);
        focusKeeper_->keep(text3_);
        return false;
    }
    // Remembered only after it passed the check, so the value put back after a refusal is one that
    // was accepted.
    acceptedChangeover_ = text3_->text();
    sendToMainWindowModules(relayChangeoverLines(*delay));
    return true;
}

void RelayWindow::check5Click(int index) {
    // The present enabled states go in as well, because applyRelayInterlock leaves some flags as
    // it finds them.
    RelayOptionBoxes boxes;
    for (int i = 0; i < int(check5_.size()); ++i) {
        boxes.checked[i] = check5_[i]->isChecked();
        boxes.enabled[i] = check5_[i]->isEnabled();
    }
    // Nothing is sent here; the options reach the module when Update is pressed.
    applyRelayInterlock(boxes, index);
    for (int i = 0; i < int(check5_.size()); ++i) {
        // Setting the ticks does not emit clicked, so this handler is not entered again for a box
        // it changes.
        check5_[i]->setChecked(boxes.checked[i]);
        check5_[i]->setEnabled(boxes.enabled[i]);
    }
    for (QCheckBox* relay : check4_)
        relay->setEnabled(boxes.fadeButtonsEnabled);
    combo1_->setEnabled(boxes.latchListEnabled);
    label8_->setEnabled(boxes.latchListEnabled);
}

void RelayWindow::check3Click(int index) {
    // With two boxes, 1 - index is the other one. Unticking the current example leaves both off,
    // and showWiring returns to the narrow window.
    check3_[1 - index]->setChecked(false);
    showWiring();
}

void RelayWindow::showWiring() {
    // Stored first, since Wiring reads the groups from the window when it repaints.
    wiring_ = relayWiring(check3_[0]->isChecked(), check3_[1]->isChecked());
    resize(twipsToPixels(wiring_.widthTwips), height());
    // The letter needs no hiding when no example is ticked: it starts at 7900 - 150 = 7750 twips,
    // beyond the narrow width of 6180.
    label2_->show();
    wiringPicture_->update();
}

RelayOptions RelayWindow::optionsShown() const {
    RelayOptions options;
    options.fadeButtons = check5_[RelayOptionBoxes::FadeUpDown]->isChecked();
    options.momentary = check5_[RelayOptionBoxes::Momentary]->isChecked();
    options.latching = check5_[RelayOptionBoxes::Latching]->isChecked();
    options.stopOnChangeover = check5_[RelayOptionBoxes::StopOnChangeover]->isChecked();
    // Even box numbers are relay B and odd ones relay A, as buildControls laid them out.
    options.fadeUpRelayB = check4_[0]->isChecked();
    options.fadeUpRelayA = check4_[1]->isChecked();
    options.fadeDownRelayB = check4_[2]->isChecked();
    options.fadeDownRelayA = check4_[3]->isChecked();
    return options;
}

void RelayWindow::command3Click() {
    // Another upload owns the link until it ends; a second click waits for this one.
    if (ModuleUpload::refusesStart() || TransferActivity::turnAwayStart(updating_))
        return;
    updating_ = true;
    QPointer<RelayWindow> self(this);
    // Taken before the first wait, so the later write needs nothing from the window. An empty
    // selection, index -1, falls back to the first choice.
    const int latch = kLatchAfterChoices[qMax(0, combo1_->currentIndex())].byte;
    TransferGuard guard({this});
    gTransferOk = true;
    // The byte writes name only a memory address, so the modules have to be addressed before the
    // first of them.
    addressMainWindowModules();
    writeEepromByte(kRelayOptionsAddress, relayOptionsByte(optionsShown()));
    // From the first byte on, a cut leaves the module with part of the new settings.
    if (gTransferOk)
        guard.setCutNotice(partialUploadNotice(u"module", u"the relay settings"));
    writeEepromByte(kRelayLatchAddress, latch);
    // updating_ is a member and is reset only if the window survived the waits; the guard is local
    // and is ended in either case.
    if (self)
        updating_ = false;
    guard.end();
}

void RelayWindow::command1Click() {
    if (ModuleUpload::refusesStart() || TransferActivity::turnAwayStart(updating_))
        return;
    QPointer<RelayWindow> self(this);
    // The answer counts only if the window is still there; closing it while the question is open
    // starts no upload.
    if (showMessage(
            QStringLiteral("Before continuing, ensure that") +
                QStringLiteral(" all units are powered and the receivers have been set to their correct "
                               "room addresses"),
            MessageButtons::OkCancel, MessageIcon::Information,
            QStringLiteral("Uploading Check")) != MessageAnswer::Ok ||
        !self)
        return;
    {
        // The block ends the upload's lifetime before the boxes below are reset. Eleven writes
        // with progress starting at 1 bring it to 12, the size passed here.
        ModuleUpload upload({this}, u"the relay defaults", QStringLiteral("Uploading Data"),
                            int(kRelayDefaultWrites.size()) + 1, 1);
        if (!upload.started())
            return;
        if (self)
            addressMainWindowModules();
        int bar = 1;
        // The table's order is kept, and the window is tested on both sides of each write because
        // it can go away during a wait.
        for (const RelayDefaultWrite& write : kRelayDefaultWrites) {
            if (!self)
                break;
            writeEepromByte(write.address, write.value);
            if (!self)
                break;
            upload.setValue(++bar);
        }
        upload.end();
    }
    if (!self)
        return;
    for (int relay = 0; relay < 2; ++relay) {
        // Addresses 28 and 29 were just set to 0, so the window is brought in line by switching
        // both timeouts off.
        if (check2_[relay]->isChecked()) {
            check2_[relay]->setChecked(false);
            // Called by hand because setChecked does not emit clicked; it sends the timeout-off
            // line for this relay.
            check2Click(relay);
        }
        text1_[relay]->setEnabled(false);
    }
}

void RelayWindow::command2Click() {
    QWidget* focused = QApplication::focusWidget();
    // A page that cannot be opened is named by the help's own message: pressing F1 would fail the same way.
    showContextHelp(focused && focused->window() == this ? focused : command2_);
}

bool RelayWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only a move to another control in this window counts as leaving, so switching to another
    // window shows no range message. The refocus test keeps the focus keeper's own move back from
    // being checked a second time.
    const bool leaving =
        type == QEvent::FocusOut && isFocusMoveWithinWindow(event) && !focusKeeper_->isRefocusing();
    // Return is the main key and Enter the one on the keypad; both accept the value without
    // leaving the box.
    const bool enter = type == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (leaving || enter) {
        // The filter serves three boxes, so the watched pointer decides which check runs.
        for (int relay = 0; relay < 2; ++relay)
            if (watched == text1_[relay])
                validateTimeout(relay);
        if (watched == text3_)
            validateChangeover();
    }
    // The event is passed on after the check, so the text box still handles the key or the loss of
    // focus itself.
    return QWidget::eventFilter(watched, event);
}

void showRelayWindow() {
    // Raising and activating after show brings a window that is already open but covered to the
    // front.
    RelayWindow* window = WindowRegistry::instance<RelayWindow>();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal::radio
