/*
 * Shows one window in two roles: a splash that closes itself after a set time, and an About box
 * that stays until it is dismissed. Both roles use the same registry instance, so a splash still
 * on screen can turn into the About box. The timer, a typed key, the OK button and a click on the
 * frame all end in unloadSelf(), which hands the window to WindowRegistry for unloading.
 */
#include "splash_window.h"

#include "common/clock.h"
#include "common/design_font.h"
#include "common/program_version.h"
#include "common/window_registry.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestal {

namespace {

constexpr int kLogoSize = 96;

QLabel* label(QWidget* parent, const QString& name, const QString& text, int pointSize, bool bold = false) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    QFont font = designFont(QStringLiteral("Arial"), pointSize);
    font.setBold(bold);
    result->setFont(font);
    return result;
}

// Paints the logo in code, on a transparent ground so that the corners around the disc show the
// window behind. The margin of 4 pixels on each side leaves a disc 88 pixels wide.
QPixmap logoPicture() {
    QPixmap picture(kLogoSize, kLogoSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x4e, 0x79));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, kLogoSize - 8, kLogoSize - 8);
    painter.setPen(Qt::white);
    // The name fills the middle of the disc, whatever the font's widths.
    QFont font = designFont(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(kLogoSize / 3);
    const int fitting = kLogoSize * 3 / 4;
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("KIVO"));
    // The text may take 72 of the 96 pixels. It starts at a pixel size of 32 and is only ever
    // shrunk: a measured width of 90 gives 32 * 72 / 90 = 25. Multiplying before dividing keeps
    // the integer result from falling to zero.
    if (width > fitting)
        font.setPixelSize(kLogoSize / 3 * fitting / width);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("KIVO"));
    return picture;
}

// The main window is recognised by its object name, so this code needs no knowledge of its class.
// A main window under another name would no longer let a click close the splash.
bool isMainWindowVisible() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->objectName() == QStringLiteral("KIVO") && window->isVisible();
    });
}

}  // namespace

SplashWindow::SplashWindow(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    // Must come before the version text is set, because it creates lblVersion_; the "Version 1.0"
    // given there is only replaced here.
    buildControls();
    lblVersion_->setText(programVersionLabel());
}

SplashWindow::~SplashWindow() = default;

void SplashWindow::buildControls() {
    frame1_ = new QFrame(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setFrameShape(QFrame::Box);
    // Presses on the labels arrive here too, as a plain QLabel leaves them unhandled and Qt passes
    // them up to the frame.
    frame1_->installEventFilter(this);

    image1_ = new QLabel(frame1_);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setPixmap(logoPicture());
    lblVersion_ = label(frame1_, QStringLiteral("lblVersion"), QStringLiteral("Version 1.0"), 12, true);

    auto* grid = new QGridLayout(frame1_);
    grid->addWidget(image1_, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(label(frame1_, QStringLiteral("lblCompanyProduct"), QStringLiteral("KIVO Controls"), 18),
                    0, 1);
    grid->addWidget(label(frame1_, QStringLiteral("lblProductName"), QStringLiteral("Kestal"), 32, true), 1,
                    1);
    grid->addWidget(label(frame1_, QStringLiteral("lblPlatform"), platformName(), 14), 2, 1, Qt::AlignRight);
    grid->addWidget(lblVersion_, 3, 1, Qt::AlignRight);
    grid->addWidget(label(frame1_, QStringLiteral("lblCompany"), QStringLiteral("KIVO Controls Limited"), 9),
                    4, 1);
    grid->addWidget(label(frame1_, QStringLiteral("lblCopyright"),
                          QStringLiteral("Copyright \u00A9 KIVO Controls Limited. All rights reserved."), 8),
                    5, 0, 1, 2);
    auto* warning = label(frame1_, QStringLiteral("lblWarning"),
                          QStringLiteral("This program is protected by copyright law. Copying or "
                                         "distributing it, or any part of it, without permission is "
                                         "prohibited."),
                          8);
    warning->setWordWrap(true);
    grid->addWidget(warning, 6, 0, 1, 2);

    command1_ = new QPushButton(QStringLiteral("OK"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->hide();
    connect(command1_, &QPushButton::clicked, this, [this] { unloadSelf(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame1_);
    layout->addWidget(command1_, 0, Qt::AlignRight);
}

void SplashWindow::showAsSplash() {
    command1_->hide();
    timerEnabled_ = true;
    // Each showing gets its own number, which its callback carries along. If the splash is shown
    // again, the earlier callback finds a newer number and does nothing, so the second showing
    // lasts its full time.
    const quint64 generation = ++timerGeneration_;
    clock().callAt(clock().nowMs() + kSplashTimeMs, this, [this, generation] { timerTick(generation); });
    show();
    raise();
}

void SplashWindow::showAsAboutBox() {
    // A callback left over from the splash may still arrive; with this flag off, timerTick()
    // ignores it and the About box stays open.
    timerEnabled_ = false;
    command1_->show();
    // A splash still showing grows for the button instead of squeezing its labels.
    adjustSize();
    show();
    raise();
    activateWindow();
}

void SplashWindow::timerTick(quint64 generation) {
    if (timerEnabled_ && generation == timerGeneration_)
        unloadSelf();
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
    // Only keys that type something count, not a modifier held alone.
    if (event->text().isEmpty()) {
        // Left to QWidget, so these keys keep their normal handling and do not close the window.
        QWidget::keyPressEvent(event);
        return;
    }
    // During the start-up a key only closes the splash: the main window is shown by the start-up
    // itself, once the link has been chosen. As the About box the main window is already there.
    event->accept();
    unloadSelf();
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
    // Until the main window is visible, a click is passed on as usual and the splash stays. Once
    // it closes the window, returning true keeps the press from going on to a frame that is being
    // unloaded.
    if (watched == frame1_ && event->type() == QEvent::MouseButtonPress && isMainWindowVisible()) {
        unloadSelf();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::unloadSelf() {
    // Switched off first, so a tick that arrives before the window is gone cannot unload it a
    // second time.
    timerEnabled_ = false;
    WindowRegistry::unload(this);
}

void showSplash() {
    WindowRegistry::instance<SplashWindow>()->showAsSplash();
}

void showAboutBox() {
    WindowRegistry::instance<SplashWindow>()->showAsAboutBox();
}

}  // namespace kestal
