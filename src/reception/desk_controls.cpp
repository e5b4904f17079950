/*
 * Turns raw mouse and key events into the signals the desk acts on, and builds the room grid from
 * a caption label above a table view. The signals are sent from inside the event handlers, so
 * directly connected slots run before the event is finished. The grid's label and table are
 * children of its frame and are deleted with it.
 */
#include "desk_controls.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace kestal {

void FadeButton::mousePressEvent(QMouseEvent* event) {
    // Sent ahead of the base class, which acts on the left button only, so that presses of the
    // other buttons are reported too.
    emit mousePressed();
    QPushButton::mousePressEvent(event);
}

void FadeButton::keyPressEvent(QKeyEvent* event) {
    emit keyPressed();
    QPushButton::keyPressEvent(event);
}

PictureButton::PictureButton(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    // An accepted press does not pass on to the parent, and the matching release then comes to
    // this label.
    event->accept();
    emit pressed();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Tested before released() is sent, since a slot could move or resize the picture and change
    // the answer.
    const bool over = rect().contains(event->position().toPoint());
    emit released();
    if (over)
        emit clicked();
}

RoomGrid::RoomGrid(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("DBGrid1Caption"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setAutoFillBackground(true);
    caption_->setBackgroundRole(QPalette::Button);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("DBGrid1Rows"));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    // Rows as close as a list's, so the room names read as one list.
    view_->verticalHeader()->setMinimumSectionSize(0);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->horizontalHeader()->setMinimumSectionSize(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    layout->addWidget(view_, 1);
}

void RoomGrid::setCaption(const QString& caption) {
    caption_->setText(caption);
}

QString RoomGrid::caption() const {
    return caption_->text();
}

void RoomGrid::setColumnWidth(int pixels) {
    // The default covers a width set before a model supplies column 0, when the next call has
    // nothing to resize.
    view_->horizontalHeader()->setDefaultSectionSize(pixels);
    view_->setColumnWidth(0, pixels);
}

}  // namespace kestal
