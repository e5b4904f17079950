/*
 * Builds a row of four buttons around a caption and turns clicks into requests for a row number. A
 * click emits moveRequested and leaves row_ and count_ as they are; only setPosition changes
 * those, so the receiver has to call it after moving, or the next click counts from the old row.
 */
#include "record_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kestal {

namespace {

QToolButton* navigationButton(const QString& name, Qt::ArrowType arrow, const QString& text,
                              QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setText(text);
    // A button without an arrow shows its text; one with an arrow shows the arrow alone.
    button->setToolButtonStyle(arrow == Qt::NoArrow ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    return button;
}

}  // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent) {
    first_ = navigationButton(QStringLiteral("First"), Qt::NoArrow, QStringLiteral("|<"), this);
    previous_ = navigationButton(QStringLiteral("Previous"), Qt::LeftArrow, QStringLiteral("<"), this);
    next_ = navigationButton(QStringLiteral("Next"), Qt::RightArrow, QStringLiteral(">"), this);
    last_ = navigationButton(QStringLiteral("Last"), Qt::NoArrow, QStringLiteral(">|"), this);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("Caption"));
    caption_->setAlignment(Qt::AlignCenter);
    // Plain text keeps a caption holding markup characters from being rendered as rich text.
    caption_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first_);
    layout->addWidget(previous_);
    layout->addWidget(caption_, 1);
    layout->addWidget(next_);
    layout->addWidget(last_);
    // The handlers read row_ and count_ at the click, not at connection time.
    connect(first_, &QToolButton::clicked, this, [this] { emit moveRequested(0); });
    connect(previous_, &QToolButton::clicked, this, [this] { emit moveRequested(row_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { emit moveRequested(row_ + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { emit moveRequested(count_ - 1); });
    // Comes last because it uses all four buttons, which start disabled.
    setPosition(-1, 0);
}

void RecordNavigator::setPosition(int row, int count) {
    row_ = row;
    count_ = count;
    first_->setEnabled(row > 0);
    previous_->setEnabled(row > 0);
    // Without the test for row >= 0, no record (-1) of 5 would enable these, as 0 < 5. With row 4
    // of 5 both are off.
    next_->setEnabled(row >= 0 && row + 1 < count);
    last_->setEnabled(row >= 0 && row + 1 < count);
}

void RecordNavigator::setCaption(const QString& text) {
    caption_->setText(text);
}

QString RecordNavigator::caption() const {
    return caption_->text();
}

}  // namespace kestal
