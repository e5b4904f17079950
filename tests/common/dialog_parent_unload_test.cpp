// The windowed dialog services while the window they were opened over goes away: a window can unload
// while a dialog runs its own event loop (the splash's timer, a project reload), and the dialog must stay
// up and answerable, its answer reaching the caller.
#include "common/widget_colour_dialogs.h"
#include "common/widget_file_dialogs.h"
#include "common/widget_font_dialogs.h"
#include "common/widget_message_boxes.h"
#include "common/widget_printer_dialogs.h"
#include "common/window_registry.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace kestal::test {
namespace {

constexpr int kWindowTimeoutMs = 5000;

// A window that unloads as the program's windows do: closed, then deleted once events run.
class UnloadingWindow : public QWidget {
  public:
    UnloadingWindow() {
        setObjectName(QStringLiteral("Unloading"));
        resize(300, 200);
    }
};

struct ServiceCase {
    const char* name;
    // Runs the service's dialog and tells whether the caller got the answer the user gave.
    std::function<bool()> runAndCheckAnswer;
    // Answers the running dialog as the user would.
    std::function<void(QDialog*)> answer;
};

void clickButton(QDialog* dialog, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    box->button(which)->click();
}

QList<ServiceCase> serviceCases() {
    return {
        {"message box",
         [] {
             WidgetMessageBoxes boxes;
             return boxes.show({QStringLiteral("Go on?"), QStringLiteral("Question"), MessageIcon::Question,
                                MessageButtons::YesNo}) == MessageAnswer::Yes;
         },
         [](QDialog* dialog) { clickButton(dialog, QMessageBox::Yes); }},
        {"file dialog",
         [] {
             WidgetFileDialogs files;
             return files.show({}).outcome == FileDialogOutcome::Cancelled;
         },
         [](QDialog* dialog) { dialog->reject(); }},
        {"font dialog",
         [] {
             WidgetFontDialogs fonts;
             return fonts.show({}).outcome == DialogOutcome::Chosen;
         },
         [](QDialog* dialog) { dialog->accept(); }},
        {"colour dialog",
         [] {
             WidgetColourDialogs colours;
             const ColourDialogAnswer answer = colours.show({QStringLiteral("Colour"), 0x0000FF, true});
             return answer.outcome == DialogOutcome::Chosen && answer.colour == 0x0000FFu;
         },
         [](QDialog* dialog) { dialog->accept(); }},
        {"printer dialog",
         [] {
             WidgetPrinterDialogs printers;
             return !printers.choose({}).has_value();
         },
         [](QDialog* dialog) { dialog->reject(); }},
    };
}

TEST(DialogParentUnloadTest, EachServiceDialogOutlivesTheWindowItWasOpenedOver) {
    for (const ServiceCase& c : serviceCases()) {
        SCOPED_TRACE(c.name);
        QPointer<UnloadingWindow> window = new UnloadingWindow;
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kWindowTimeoutMs));
        ASSERT_EQ(QApplication::activeWindow(), window.data());

        QPointer<QDialog> running;
        bool stillUpAfterUnload = false;
        QTimer::singleShot(0, [&] {
            running = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(running, nullptr);
            window->close();
            window->deleteLater();
            QTimer::singleShot(0, [&] {
                stillUpAfterUnload = running && running->isVisible();
                if (running)
                    c.answer(running);
            });
        });
        const bool answered = c.runAndCheckAnswer();

        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(stillUpAfterUnload);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(running.isNull()) << "the service deletes its dialog once answered";
    }
}

TEST(DialogParentUnloadTest, AMessageBoxClosedWithoutAButtonGivesItsClosedAnswer) {
    struct Case {
        MessageButtons buttons;
        MessageAnswer closed;
    };
    const Case cases[] = {
        {MessageButtons::Ok, MessageAnswer::Ok},
        {MessageButtons::OkCancel, MessageAnswer::Cancel},
        {MessageButtons::YesNo, MessageAnswer::No},
        {MessageButtons::YesNoCancel, MessageAnswer::Cancel},
        {MessageButtons::RetryCancel, MessageAnswer::Cancel},
        {MessageButtons::AbortRetryIgnore, MessageAnswer::Ignore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.buttons));
        EXPECT_EQ(closedAnswerOf(c.buttons), c.closed);
        // Escape closes the box as its close box does.
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        WidgetMessageBoxes boxes;
        EXPECT_EQ(boxes.show({QStringLiteral("Text"), QStringLiteral("Title"), MessageIcon::None, c.buttons}),
                  c.closed);
        // A box that is deleted before it is answered counts as closed.
        QTimer::singleShot(0, [] { delete QApplication::activeModalWidget(); });
        EXPECT_EQ(boxes.show({QStringLiteral("Text"), QStringLiteral("Title"), MessageIcon::None, c.buttons}),
                  c.closed);
    }
}

}  // namespace
}  // namespace kestal::test
