/*
 * Turns message requests into QMessageBox windows and the pressed button back into an answer.
 * show() runs a modal box and returns once it is answered, whereas notice() returns at once and
 * leaves a modeless box that deletes itself when closed. The switch functions translate icons,
 * button sets and answers between the project's enums and Qt's. Both kinds of box show their text
 * as plain text.
 */
#include "widget_message_boxes.h"

#include "service_dialog.h"

#include <QMessageBox>
#include <QPointer>

namespace kestal {

namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
    }
    // MessageIcon::None arrives here through its break, as does a value the switch doesn't list.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // A value the switch doesn't list still gets a box with one button to close it.
    return QMessageBox::Ok;
}

MessageAnswer fromQtButton(int button) {
    switch (button) {
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        case QMessageBox::Abort:
            return MessageAnswer::Abort;
        case QMessageBox::Retry:
            return MessageAnswer::Retry;
        case QMessageBox::Ignore:
            return MessageAnswer::Ignore;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            // Ok has no case of its own, so it and every unlisted code come back as Ok.
            return MessageAnswer::Ok;
    }
}

// The inverse of fromQtButton() for the listed answers; a new answer needs a case in both.
QMessageBox::StandardButton toQtButton(MessageAnswer answer) {
    switch (answer) {
        case MessageAnswer::Ok:
            return QMessageBox::Ok;
        case MessageAnswer::Cancel:
            return QMessageBox::Cancel;
        case MessageAnswer::Abort:
            return QMessageBox::Abort;
        case MessageAnswer::Retry:
            return QMessageBox::Retry;
        case MessageAnswer::Ignore:
            return QMessageBox::Ignore;
        case MessageAnswer::Yes:
            return QMessageBox::Yes;
        case MessageAnswer::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}  // namespace

void WidgetMessageBoxes::notice(const MessageRequest& request) {
    // One box per text: a notice still up is brought to the front again.
    static QList<QPointer<QMessageBox>> open;
    // A closed notice leaves a null pointer in the list. These go first because the loop below
    // dereferences each entry without testing it.
    open.removeIf([](const QPointer<QMessageBox>& box) { return !box; });
    for (const QPointer<QMessageBox>& box : std::as_const(open)) {
        // The icon isn't compared, so a request that differs only in its icon raises the box
        // already up.
        if (box->text() == request.text && box->windowTitle() == request.title) {
            box->raise();
            return;
        }
    }
    auto* box = new QMessageBox(toQtIcon(request.icon), request.title, request.text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    // The box has no parent to delete it. Its deletion on closing also clears the pointer in
    // `open`, so the same notice can be shown afresh later.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    placeOverActiveWindow(box);
    open.append(box);
    box->show();
}

MessageAnswer WidgetMessageBoxes::show(const MessageRequest& request) {
    ServiceDialog<QMessageBox> box(toQtIcon(request.icon), request.title, request.text,
                                   toQtButtons(request.buttons));
    // Texts come from devices and files too: never let them be read as rich text.
    box->setTextFormat(Qt::PlainText);
    // One answer serves both ways of leaving without a choice: it picks the button Escape stands
    // for, and it is returned when exec() yields no result. If it is Cancel, Escape gives
    // QMessageBox::Cancel, which fromQtButton() turns back into Cancel.
    const MessageAnswer closed = closedAnswerOf(request.buttons);
    box->setEscapeButton(toQtButton(closed));
    const std::optional<int> result = box.exec();
    return result ? fromQtButton(*result) : closed;
}

}  // namespace kestal
