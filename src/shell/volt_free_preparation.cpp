/*
 * Sets up one shared window for either of two roles by looking up its controls by object name at
 * run time. Title, width and visible controls are set for both roles; ticks are reset for the
 * volt-free role alone, and the return value tells the caller so.
 */
#include "volt_free_preparation.h"

#include "common/twips.h"

#include <QAbstractButton>
#include <QWidget>

namespace kestal {

namespace {

constexpr int kInputBoxes = 7;
constexpr int kOptionBoxes = 3;
constexpr int kVoltFreeWidthTwips = 12204;
constexpr int kPirWidthTwips = 14172;

// The search goes down through nested children, so boxes inside a frame are found too.
QWidget* control(QWidget* window, const QString& name) {
    return window->findChild<QWidget*>(name);
}

void setShown(QWidget* window, const QString& name, bool shown) {
    if (QWidget* c = control(window, name))
        c->setVisible(shown);
}

void setTicked(QWidget* window, const QString& name, bool ticked) {
    // The cast gives null for a missing control and for one that is no button, so both are passed
    // over.
    if (auto* box = qobject_cast<QAbstractButton*>(control(window, name)))
        box->setChecked(ticked);
}

}  // namespace

bool prepareVoltFreeWindow(QWidget* window, VoltFreeRole role) {
    const bool pir = role == VoltFreeRole::Pir;
    window->setWindowTitle(pir ? QStringLiteral("PIR Setup") : QStringLiteral("Volt Free Module Properties"));
    window->resize(twipsToPixels(pir ? kPirWidthTwips : kVoltFreeWidthTwips), window->height());
    setShown(window, QStringLiteral("Frame7"), pir);
    setShown(window, QStringLiteral("Check6"), pir);
    setShown(window, QStringLiteral("framePriority"), !pir);
    if (pir)
        return false;
    // The volt-free module starts from every input on and no options; the PIR keeps what was set.
    for (int i = 0; i < kInputBoxes; ++i)
        setTicked(window, QStringLiteral("Check1_%1").arg(i), true);
    // Check6 is hidden in this role but cleared all the same, so no tick from a PIR use stays
    // behind.
    setTicked(window, QStringLiteral("Check6"), false);
    setTicked(window, QStringLiteral("Check5"), false);
    for (int i = 0; i < kOptionBoxes; ++i)
        setTicked(window, QStringLiteral("Check4_%1").arg(i), false);
    return true;
}

}  // namespace kestal
