/*
 * Keeps a number box and its eight switches in step, once for the house and once for the room,
 * with the box text as the leading value. Typed and set texts reach numberBoxChanged() through the
 * box's textChanged; it tidies the text, sets the switches and emits the window's signal. A switch
 * click takes the same path, as switchChanged() adds up the bank and writes the sum into the box.
 * The circle ends because DILSW::setValue() emits nothing and tidying_ holds back the rewrites.
 */
#include "dilswitch_window.h"

#include "common/help.h"
#include "common/number_text.h"
#include "common/twips.h"
#include "common/window_registry.h"
#include "dil_switch.h"
#include "form_line.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace kestal {

namespace {

// The design, in twips: two columns of switches, bit 7 at the top, each number box below its column,
// the circuit-board picture to the right.
constexpr int kHouseLeft = 240;
constexpr int kRoomLeft = 1320;
constexpr int kHouseSwitchWidth = 700;
constexpr int kRoomSwitchWidth = 705;
constexpr int kSwitchHeight = 255;
constexpr int kSwitchPitch = 360;
constexpr int kLabelTop = 120;
constexpr int kTopSwitchTop = 480;
// Bit 0 sits lowest: 480 + 7 x 360 = 3000. The rows below build on it, the box at 3000 + 255 + 240
// = 3495 and the check box at 3495 + 315 + 165 = 3975, so a changed pitch moves them and the
// window height along.
constexpr int kBottomSwitchTop = kTopSwitchTop + (kDilSwitchCount - 1) * kSwitchPitch;
constexpr int kBoxTop = kBottomSwitchTop + kSwitchHeight + 240;
constexpr int kBoxHeight = 315;
constexpr int kCheckTop = kBoxTop + kBoxHeight + 165;
constexpr int kCheckHeight = 315;
constexpr int kImageLeft = 2280;
constexpr int kImageWidth = 3360;
constexpr int kMargin = 120;
constexpr int kClientWidth = kImageLeft + kImageWidth + kMargin;
constexpr int kClientHeight = kCheckTop + kCheckHeight + kMargin;
// The outline around each column of switches.
constexpr int kOutlineMargin = 60;

void placeTwips(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(twipsRect(left, top, width, height));
}

QLabel* columnLabel(QWidget* parent, const QString& name, const QString& text, int left, int width) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    placeTwips(label, left, kLabelTop, width, kSwitchHeight);
    return label;
}

// Four lines around a column of switches; they only decorate.
void outline(QWidget* parent, int firstLine, int left, int width) {
    const double l = left - kOutlineMargin;
    const double r = left + width + kOutlineMargin;
    const double t = kTopSwitchTop - kOutlineMargin;
    const double b = kBottomSwitchTop + kSwitchHeight + kOutlineMargin;
    // The names count on from firstLine: 1 gives Line1 to Line4, 5 gives Line5 to Line8, so the
    // two outlines must be given numbers at least four apart.
    const auto name = [firstLine](int i) { return QStringLiteral("Line%1").arg(firstLine + i); };
    new FormLine(name(0), l, t, r, t, parent);
    new FormLine(name(1), r, t, r, b, parent);
    new FormLine(name(2), l, b, r, b, parent);
    new FormLine(name(3), l, t, l, b, parent);
}

// A drawing of the module's switch area: the board, the two switch blocks with "ON" marked on the
// left, and their captions.
QPixmap circuitBoardPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(QColor(0x1d, 0x6b, 0x3a));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const int blockWidth = size.width() / 5;
    const int blockHeight = size.height() * 3 / 5;
    const int top = size.height() / 6;
    const int lefts[] = {size.width() / 5, size.width() * 3 / 5};
    const char* captions[] = {"HOUSE", "ROOM"};
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    for (int block = 0; block < 2; ++block) {
        const QRect body(lefts[block], top, blockWidth, blockHeight);
        // The block and its slots are filled without an outline, while the captions need a pen, so
        // each round has to switch the pen off again.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xc0, 0x1f, 0x1f));
        painter.drawRect(body);
        const int pitch = blockHeight / kDilSwitchCount;
        for (int i = 0; i < kDilSwitchCount; ++i) {
            painter.setBrush(Qt::white);
            // Each slot starts a quarter of the pitch down and is half a pitch high, which leaves
            // equal gaps above and below it.
            painter.drawRect(body.left() + blockWidth / 6, body.top() + i * pitch + pitch / 4, blockWidth / 3,
                             pitch / 2);
        }
        painter.setPen(QColor(0xe8, 0xe8, 0xe8));
        painter.drawText(QRect(body.left() - blockWidth / 2, body.bottom() + 4, blockWidth * 2, 20),
                         Qt::AlignCenter, QString::fromLatin1(captions[block]));
        painter.drawText(QRect(body.left(), body.top() - 20, blockWidth / 2, 18), Qt::AlignCenter,
                         QStringLiteral("ON"));
    }
    painter.setPen(QColor(0xd4, 0xaf, 0x37));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(picture.rect().adjusted(4, 4, -5, -5), 8, 8);
    return picture;
}

}  // namespace

DilswitchWindow::DilswitchWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Dilswitch"));
    setWindowTitle(QStringLiteral("Switch Settings"));
    buildControls();
    setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    installHelpKey(this);
    // The boxes start empty, so these calls put "0" into both and set their switches off. They
    // need the controls from buildControls(). The signals they raise come before outside code can
    // connect; a later listener reads houseText() or roomText() for the starting value.
    numberBoxChanged(house_);
    numberBoxChanged(room_);
}

DilswitchWindow::~DilswitchWindow() = default;

void DilswitchWindow::buildControls() {
    columnLabel(this, QStringLiteral("Label1"), QStringLiteral("HOUSE"), kHouseLeft, kHouseSwitchWidth);
    columnLabel(this, QStringLiteral("Label2"), QStringLiteral("ROOM"), kRoomLeft, kRoomSwitchWidth);
    buildBank(house_, QStringLiteral("Text1"), QStringLiteral("DILSW1"), kHouseLeft, kHouseSwitchWidth);
    buildBank(room_, QStringLiteral("Text2"), QStringLiteral("DILSW2"), kRoomLeft, kRoomSwitchWidth);
    outline(this, 1, kHouseLeft, kHouseSwitchWidth);
    outline(this, 5, kRoomLeft, kRoomSwitchWidth);

    check1_ = new QCheckBox(QStringLiteral("Show PCB"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    placeTwips(check1_, kHouseLeft, kCheckTop, kRoomLeft + kRoomSwitchWidth - kHouseLeft, kCheckHeight);

    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    placeTwips(image1_, kImageLeft, kLabelTop, kImageWidth, kCheckTop + kCheckHeight - kLabelTop);
    // The picture is drawn to the label's size, so the label must have its geometry first.
    image1_->setPixmap(circuitBoardPicture(image1_->size()));
    image1_->setVisible(false);
    connect(check1_, &QCheckBox::toggled, image1_, &QWidget::setVisible);
}

void DilswitchWindow::buildBank(Bank& bank, const QString& boxName, const QString& switchName, int leftTwips,
                                int switchWidthTwips) {
    for (int i = 0; i < kDilSwitchCount; ++i) {
        auto* control = new DILSW(this);
        control->setObjectName(QStringLiteral("%1_%2").arg(switchName).arg(i));
        // Index i is bit i, but the rows count from the top: i = 7 lands at 480 and i = 0 at 3000.
        placeTwips(control, leftTwips, kTopSwitchTop + (kDilSwitchCount - 1 - i) * kSwitchPitch,
                   switchWidthTwips, kSwitchHeight);
        // The lambda holds the bank by reference. That works because both banks are members of the
        // window; a temporary Bank passed here would leave it dangling.
        connect(control, &DILSW::change, this, [this, &bank] { switchChanged(bank); });
        bank.switches[i] = control;
    }
    bank.box = new QLineEdit(this);
    bank.box->setObjectName(boxName);
    placeTwips(bank.box, leftTwips, kBoxTop, switchWidthTwips, kBoxHeight);
    // textChanged, unlike textEdited, also fires for setText(), which is what brings texts set by
    // the program and by the switches into the same handler.
    connect(bank.box, &QLineEdit::textChanged, this, [this, &bank] { numberBoxChanged(bank); });
}

void DilswitchWindow::numberBoxChanged(Bank& bank) {
    // The setText() below raises textChanged inside this very call; without the check that nested
    // call would do the whole update and the outer one would repeat it. One flag serves both
    // banks.
    if (tidying_)
        return;
    tidying_ = true;
    const QString tidy = tidyNumberBoxText(bank.box->text());
    bank.box->setText(tidy);
    // The caret stops at the end of a shorter text: "7" puts it at 1.
    bank.box->setCursorPosition(std::min<int>(kNumberBoxCaret, tidy.size()));
    // Typing "256" shows the path: it is above 255, so its last two characters "56" stay, and 56 =
    // 32 + 16 + 8 turns on switches 5, 4 and 3.
    const SwitchBank values = switchesForNumber(numericValue(tidy));
    for (int i = 0; i < kDilSwitchCount; ++i)
        bank.switches[i]->setValue(values[i]);
    // Cleared before the signal goes out, so that a listener which sets a box in response still
    // gets its text tidied.
    tidying_ = false;
    // Typing "07" where "7" stood tidies back to "7", and no signal is sent.
    if (tidy != bank.shownText) {
        bank.shownText = tidy;
        // The bank is told apart by its address, so callers must pass the members themselves, not
        // copies.
        if (&bank == &house_)
            emit houseChanged(tidy);
        else
            emit roomChanged(tidy);
    }
}

void DilswitchWindow::switchChanged(Bank& bank) {
    SwitchBank values{};
    for (int i = 0; i < kDilSwitchCount; ++i)
        values[i] = bank.switches[i]->value();
    // With switches 0 and 2 on this writes "5". The switches are then set again from that text, to
    // the same values.
    bank.box->setText(plainNumber(static_cast<qint64>(numberFromSwitches(values))));
}

void DilswitchWindow::setHouseText(const QString& text) {
    // QLineEdit raises textChanged only for a different text, so setting what is already there
    // does nothing. This lets two windows follow each other without an endless exchange.
    house_.box->setText(text);
}

void DilswitchWindow::setRoomText(const QString& text) {
    room_.box->setText(text);
}

void DilswitchWindow::setHouse(int number) {
    // A number out of range is tidied like typed text: 256 leaves "56" and -5 leaves "0".
    setHouseText(plainNumber(static_cast<qint64>(number)));
}

void DilswitchWindow::setRoom(int number) {
    setRoomText(plainNumber(static_cast<qint64>(number)));
}

QString DilswitchWindow::houseText() const {
    return house_.box->text();
}

QString DilswitchWindow::roomText() const {
    return room_.box->text();
}

void showHouseInSwitchSettings(const QString& houseText) {
    WindowRegistry::instance<DilswitchWindow>()->setHouseText(houseText);
}

void showRoomInSwitchSettings(const QString& roomText) {
    WindowRegistry::instance<DilswitchWindow>()->setRoomText(roomText);
}

void showSwitchSettings() {
    DilswitchWindow* window = WindowRegistry::instance<DilswitchWindow>();
    // show() does not bring forward a window that is already open behind others; raise() and
    // activateWindow() do that and ask for the keyboard focus.
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kestal
