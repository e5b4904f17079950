#include "clipped_text.h"

#include "common/caption_fit.h"
#include "common/design_font.h"

#include <QCoreApplication>
#include <QWidget>

namespace kestal::test {

QStringList clippedTexts(const QWidget* topLevel) {
    if (!topLevel->isVisible())
        return {controlName(topLevel) + QStringLiteral(": (window not shown)")};
    // Layouts that a change asked to redo (a control shown or hidden, a text changed) place their
    // controls before the window is next painted: measure what the user will see.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList clipped;
    for (const ShownCaption& caption : shownCaptions(topLevel)) {
        const bool readable =
            isCutCaptionAllowed(caption.control) && caption.control->toolTip().contains(caption.text);
        if (!caption.fits && !readable)
            clipped.append(controlName(caption.control) + QStringLiteral(": ") + caption.text);
    }
    return clipped;
}

ScopedFontSize::ScopedFontSize(double pointSize) {
    applyDesignFont(pointSize);
}

ScopedFontSize::~ScopedFontSize() {
    applyDesignFont(kDesignPointSize);
}

}  // namespace kestal::test
