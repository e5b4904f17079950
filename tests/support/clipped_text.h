#pragma once
// The clipped-text check every window test runs: which captions of a shown window are cut.
#include <QStringList>

class QWidget;

namespace kestal::test {

// Empty when every visible caption of the window fits its control (labels, buttons, check boxes,
// option buttons, frames' titles, item views' column headers, each measured with its own font plus
// the style's margins); otherwise one "objectName: text" per cut caption. A caption whose design is
// longer than its control (allowCutCaption) may be cut while its tool tip shows the whole text. A
// window that is not shown has not been laid out: it is reported as such.
QStringList clippedTexts(const QWidget* topLevel);

// The program's font at another size for the life of the object (windows built meanwhile are laid out
// for it), then the design font again.
class ScopedFontSize {
  public:
    explicit ScopedFontSize(double pointSize);
    ~ScopedFontSize();
    ScopedFontSize(const ScopedFontSize&) = delete;
    ScopedFontSize& operator=(const ScopedFontSize&) = delete;
};

}  // namespace kestal::test
