#include "control_panel.h"

#include "common/program_state.h"
#include "config_row.h"
#include "link/command_channel.h"
#include "room_line.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

namespace kestal {

namespace {

constexpr int kChannels = 15;
constexpr int kRoomBoxLength = 4;
// The panel is laid out in twips (1/1440 inch), 15 to a pixel on a 96 dpi screen.
constexpr int kTwipsPerPixel = 15;

template <class W>
W* placed(W* widget, const QString& name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                        height / kTwipsPerPixel);
    return widget;
}

}  // namespace

ControlPanel::ControlPanel(ConfigRow& data1, QWidget* parent) : QWidget(parent), data1_(data1) {
    buildControls();
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::buildControls() {
    frame3_ = placed(new QGroupBox(QStringLiteral("Channel"), this), QStringLiteral("Frame3"), 120, 120, 1155,
                     3492);
    list1_ = placed(new QListWidget(frame3_), QStringLiteral("List1"), 120, 300, 912, 2400);
    list1_->setToolTip(QStringLiteral("Which channels within the room are addressed"));

    frame5_ =
        placed(new QGroupBox(QStringLiteral("Fader"), this), QStringLiteral("Frame5"), 1380, 120, 975, 3492);
    label2_ =
        placed(new QLabel(QStringLiteral("100%"), frame5_), QStringLiteral("Label2"), 300, 3180, 432, 252);

    frame2_ = placed(new QGroupBox(QStringLiteral("Address"), this), QStringLiteral("Frame2"), 120, 3660,
                     1635, 1335);
    text5_ = placed(new QLineEdit(frame2_), QStringLiteral("Text5"), 180, 360, 615, 285);
    text5_->setToolTip(QStringLiteral("Address for the house"));
    label5_ =
        placed(new QLabel(QStringLiteral("House"), frame2_), QStringLiteral("Label5"), 900, 360, 492, 252);
    text2_ = placed(new QLineEdit(frame2_), QStringLiteral("Text2"), 180, 780, 615, 285);
    text2_->setToolTip(QStringLiteral("Enter the room number"));
    text2_->setMaxLength(kRoomBoxLength);
    label1_ =
        placed(new QLabel(QStringLiteral("Room"), frame2_), QStringLiteral("Label1"), 900, 780, 492, 252);

    optionFlags_ = new QLineEdit(this);
    optionFlags_->setObjectName(QStringLiteral("OptionFlags"));
    optionFlags_->hide();

    connect(list1_, &QListWidget::currentRowChanged, this, [this] { list1Click(); });
    connect(text2_, &QLineEdit::textChanged, this, [this](const QString& text) {
        boundBoxChanged(ConfigRow::kRoomColumn, text);
        if (!silent_)
            text2Change();
    });
    connect(text5_, &QLineEdit::textChanged, this,
            [this](const QString& text) { boundBoxChanged(ConfigRow::kHouseColumn, text); });
    connect(optionFlags_, &QLineEdit::textChanged, this,
            [this](const QString& text) { boundBoxChanged(ConfigRow::kOptionsColumn, text); });
}

void ControlPanel::boundBoxChanged(const QString& column, const QString& text) {
    if (!filling_)
        data1_.write(column, text);
}

void ControlPanel::resetForLoading() {
    selectedScene_ = 0;
    text5_->setEnabled(false);
    label2_->clear();
}

void ControlPanel::fillChannelList() {
    {
        const QSignalBlocker block(list1_);
        list1_->clear();
        list1_->addItem(QStringLiteral("ALL"));
        for (int channel = 1; channel <= kChannels; ++channel)
            list1_->addItem(QString::number(channel));
        list1_->setCurrentRow(-1);
    }
    list1_->setCurrentRow(0);
}

void ControlPanel::showConfigRow(bool runChangeHandlers) {
    filling_ = true;
    silent_ = true;
    text2_->setText(data1_.text(ConfigRow::kRoomColumn));
    text5_->setText(data1_.text(ConfigRow::kHouseColumn));
    optionFlags_->setText(data1_.text(ConfigRow::kOptionsColumn));
    filling_ = false;
    silent_ = false;
    // Run even when a box already showed the same value.
    if (runChangeHandlers)
        text2Change();
}

void ControlPanel::list1Click() {
    if (const QListWidgetItem* entry = list1_->currentItem())
        sendCommandLine(QStringLiteral("ch:") + entry->text());
}

void ControlPanel::text2Change() {
    if (const std::optional<RoomLine> room = roomLineOf(text2_->text())) {
        sendCommandLine(room->line);
        gCurrentRoom = room->room;
    }
}

QString ControlPanel::houseText() const {
    return text5_->text();
}

void ControlPanel::setHouseText(const QString& text) {
    text5_->setText(text);
}

void ControlPanel::disableHouseBox() {
    text5_->setEnabled(false);
}

}  // namespace kestal
