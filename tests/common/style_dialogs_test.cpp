/*
 * Drives the real font dialog without a user and checks the answer it gives, then the numbering of
 * colours and the outcome when no dialog service is set up. A test first queues its action with
 * whenFontDialogIsUp and only then calls show(), whose modal event loop runs that action. The
 * action reads or changes the dialog's widgets and must end by pressing a button, since show()
 * returns only once the dialog is closed.
 */
#include "common/widget_colour_dialogs.h"
#include "common/widget_font_dialogs.h"
#include "support/recording_style_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTimer>

namespace kestal::test {
namespace {

// Acts on the font dialog once it is up: picks a font, and ends it with OK or Cancel.
void whenFontDialogIsUp(std::function<void(QDialog*)> act) {
    // The zero timer fires only when events are next processed, which is inside show(). The action
    // is captured by copy because this function has returned by then.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

void press(QDialog* dialog, QDialogButtonBox::StandardButton which) {
    dialog->findChild<QDialogButtonBox*>()->button(which)->click();
}

TEST(StyleDialogsTest, TheFontDialogStartsFromTheRequestAndAddsTheColourChoice) {
    RecordingColourDialogs colours;
    colours.choose(0x0000FF);
    FontDialogRequest request;
    request.font = {QStringLiteral("DejaVu Sans"), 12, true, false, false, true, 0x00FF00};
    FontChoice started;
    whenFontDialogIsUp([&](QDialog* dialog) {
        auto* fonts = dialog->findChild<QFontDialog*>();
        const QFont font = fonts->currentFont();
        // A QFont carries no colour, so the last field is filled with 0 and compared as 0 below.
        started = {font.family(),
                   font.pointSizeF(),
                   font.bold(),
                   font.italic(),
                   font.underline(),
                   font.strikeOut(),
                   0};
        QFont chosen = font;
        chosen.setPointSize(14);
        fonts->setCurrentFont(chosen);
        // The colour has to be chosen before OK ends the dialog; the recording service answers the
        // click with 0x0000FF.
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("&Colour..."))
                button->click();
        }
        press(dialog, QDialogButtonBox::Ok);
    });
    const FontDialogAnswer answer = WidgetFontDialogs().show(request);
    EXPECT_EQ(started, (FontChoice{QStringLiteral("DejaVu Sans"), 12, true, false, false, true, 0}));
    ASSERT_EQ(answer.outcome, DialogOutcome::Chosen);
    EXPECT_EQ(answer.font,
              (FontChoice{QStringLiteral("DejaVu Sans"), 14, true, false, false, true, 0x0000FF}));
    // The colour dialog started from the request's colour.
    ASSERT_EQ(colours.shown().size(), 1);
    EXPECT_EQ(colours.shown().constFirst().colour, 0x00FF00u);
}

TEST(StyleDialogsTest, CancelReturnsNothing) {
    whenFontDialogIsUp([](QDialog* dialog) { press(dialog, QDialogButtonBox::Cancel); });
    EXPECT_EQ(WidgetFontDialogs().show({}).outcome, DialogOutcome::Cancelled);
}

TEST(StyleDialogsTest, ColourNumbersAreRedGreenBlueFromTheLowestByte) {
    EXPECT_EQ(colourOfNumber(255), QColor(255, 0, 0));
    // The lowest byte, 0x56, is red, 0x34 is green and 0x12 is blue, the reverse of QColor's usual
    // 0xRRGGBB.
    EXPECT_EQ(colourOfNumber(0x123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(numberOfColour(QColor(0x56, 0x34, 0x12)), 0x123456u);
}

TEST(StyleDialogsTest, WithoutAServiceEveryDialogIsCancelled) {
    EXPECT_EQ(showFontDialog({}).outcome, DialogOutcome::Cancelled);
    EXPECT_EQ(showColourDialog({}).outcome, DialogOutcome::Cancelled);
}

}  // namespace
}  // namespace kestal::test
