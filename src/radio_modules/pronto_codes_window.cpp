/*
 * Shows the listing in a read-only text box and copies a single code out of it on a double-click.
 * updateProntoCodes pulls fresh settings from the source function, shows the head, then appends
 * one room block per turn and lets events run in between. Two fields steer that loop: building_
 * keeps a second build from starting inside the first, and generation_ tells the running one that
 * markSettingsChanged was called. Until a settings source is set, a build does nothing.
 */
#include "pronto_codes_window.h"

#include "common/design_font.h"
#include "common/twips_placement.h"
#include "common/window_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

namespace kestal::radio {

namespace {

// Sixteen fixed digits, four for the system and four for the command, as prontoCode joins them.
constexpr int kCodeLength = 24;
const QString kCopyTip = QStringLiteral("Double click a Pronto code to copy it to the clipboard");

}  // namespace

ProntoCodesWindow::ProntoCodesWindow(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
    text1_->setToolTip(kCopyTip);
}

void ProntoCodesWindow::buildControls() {
    setObjectName(QStringLiteral("ProntoCodes"));
    setWindowTitle(QStringLiteral("Pronto codes"));
    resize(twipsToPixels(7200), twipsToPixels(6480));
    text1_ = placed(new QPlainTextEdit(this), QStringLiteral("Text1"), 120, 120, 6960, 4920);
    text1_->setReadOnly(true);
    text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Fixed pitch, so that the padded name column lines up.
    text1_->setFont(designFont(QStringLiteral("Lucida Console"), 8.25));
    // Mouse events of a scrolling text box arrive at its viewport, so a filter on text1_ itself
    // would miss the double-click.
    text1_->viewport()->installEventFilter(this);

    label1_ =
        placed(new QLabel(QStringLiteral("Clipboard"), this), QStringLiteral("Label1"), 120, 5220, 960, 255);
    text2_ = placed(new QLineEdit(this), QStringLiteral("Text2"), 1080, 5190, 3000, 315);
    text2_->setReadOnly(true);
    text2_->setToolTip(QStringLiteral("Clipboard Contents"));
    check1_ = placed(new QCheckBox(QStringLiteral("Auto Clip"), this), QStringLiteral("Check1"), 4320, 5205,
                     1440, 285);
    check1_->setChecked(true);
    check1_->setToolTip(
        QStringLiteral("Double clicking a pronto code autoamtically copies it to the clipboard"));
    // clicked reports the user's clicks but not setChecked, so check1Click does not run while the
    // controls are being built.
    connect(check1_, &QCheckBox::clicked, this, [this] { check1Click(); });

    auto* refresh = placed(new QPushButton(QStringLiteral("Refresh"), this), QStringLiteral("Command1"), 120,
                           5760, 1200, 375);
    refresh->setToolTip(QStringLiteral("Recalculate the codes"));
    connect(refresh, &QPushButton::clicked, this, [this] { command1Click(); });
    auto* quit = placed(new QPushButton(QStringLiteral("Quit"), this), QStringLiteral("Command2"), 1440, 5760,
                        1200, 375);
    connect(quit, &QPushButton::clicked, this, [this] { command2Click(); });
    progressBar1_ = placed(new QProgressBar(this), QStringLiteral("ProgressBar1"), 2880, 5820, 4200, 255);
    progressBar1_->setTextVisible(false);
    progressBar1_->hide();
}

QString ProntoCodesWindow::listing() const {
    return listing_;
}

void ProntoCodesWindow::showListing(const QString& text) {
    // The CR LF form is kept here because the text box holds only the converted copy; listing()
    // returns this one.
    listing_ = text;
    // The box ends lines with a paragraph break; the copied codes never hold one.
    text1_->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void ProntoCodesWindow::updateProntoCodes() {
    if (building_ || !settingsSource_)
        return;
    const ProntoSettings settings = settingsSource_();
    // The number taken here is this build's own; the loop compares it with generation_ after each
    // run of events.
    const quint64 generation = ++generation_;
    progressBar1_->hide();
    QString text = prontoListingHead(settings);
    const int rooms = prontoRoomPositions(settings.modeIndex);
    showListing(text);
    // In single-room mode the head is already the whole listing, so no progress bar is needed.
    if (rooms == 0)
        return;
    progressBar1_->setMaximum(prontoProgressMaximum(settings.modeIndex));
    progressBar1_->setValue(0);
    progressBar1_->show();
    building_ = true;
    // An event handled inside the loop may destroy this window. The guarded pointer then turns
    // null, and the loop must return without touching a member, not even to reset building_.
    QPointer<ProntoCodesWindow> alive(this);
    for (int k = 1; k <= rooms; ++k) {
        text += prontoRoomBlock(settings, k);
        showListing(text);
        // Each room adds 64, so four rooms reach 256, the maximum for mode index 2.
        progressBar1_->setValue(progressBar1_->value() + kRc5Commands);
        QCoreApplication::processEvents();
        if (!alive)
            return;
        if (generation != generation_)
            break;  // the settings changed: the stale notice stays
    }
    building_ = false;
    progressBar1_->hide();
}

void ProntoCodesWindow::markSettingsChanged() {
    // A running build sees the new number right after its processEvents call, before it shows
    // another block, so the notice set below is not overwritten.
    ++generation_;
    showListing(QString::fromUtf16(kProntoStaleNotice));
}

void ProntoCodesWindow::check1Click() {
    const bool ticked = check1_->isChecked();
    text2_->setVisible(ticked);
    label1_->setVisible(ticked);
    if (ticked) {
        // Only the box that displays the copy is emptied; the clipboard keeps what it holds.
        text2_->clear();
        text1_->setToolTip(kCopyTip);
    } else {
        text1_->setToolTip(QStringLiteral("Pronto codes for Kivo functions"));
    }
}

void ProntoCodesWindow::command1Click() {
    if (building_)
        return;
    text2_->clear();
    updateProntoCodes();
}

void ProntoCodesWindow::command2Click() {
    // Hiding leaves the listing in place, and a build under way runs on.
    hide();
}

void ProntoCodesWindow::text1DoubleClick() {
    QTextCursor cursor = text1_->textCursor();
    // Every code starts with these eight digits, so a double-click on a command name or a heading
    // ends here.
    if (!cursor.selectedText().startsWith(QStringLiteral("50000073")))
        return;
    const int start = cursor.selectionStart();
    // A shorter selection is stretched to a full code from its start: 8 characters selected at
    // position 12 become 12 to 36. The first setPosition drops the old anchor, the second selects;
    // the cursor is a copy, so it must be set back for the box to show the result.
    if (cursor.selectedText().size() < kCodeLength) {
        cursor.setPosition(start);
        cursor.setPosition(start + kCodeLength, QTextCursor::KeepAnchor);
        text1_->setTextCursor(cursor);
    }
    // With the box unticked the code is still selected, but the clipboard stays untouched.
    if (!check1_->isChecked())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(cursor.selectedText());
    text2_->setText(clipboard->text());
    // The tip stays away until the check box is clicked again, which sets one of its two texts.
    text1_->setToolTip(QString());
}

bool ProntoCodesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Let the text box select the word under the pointer first.
        text1_->viewport()->removeEventFilter(this);
        // The filter is taken off around this call because sendEvent would otherwise come straight
        // back into it without end. Once the text box has handled the event its selection is ready
        // for text1DoubleClick, and returning true keeps the box from receiving the same event
        // twice.
        QCoreApplication::sendEvent(text1_->viewport(), event);
        text1_->viewport()->installEventFilter(this);
        text1DoubleClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

ProntoCodesWindow* prontoCodesWindow() {
    return WindowRegistry::instance<ProntoCodesWindow>();
}

}  // namespace kestal::radio
