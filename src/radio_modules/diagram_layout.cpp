#include "diagram_layout.h"

#include <algorithm>
#include <cmath>

namespace kestal::radio {

namespace {

constexpr int kLabelSplitLength = 8;

}  // namespace

int unitsPerPage(bool linkMapMode) {
    return linkMapMode ? kLinkUnitsPerPage : kReceiversPerPage;
}

int diagramPageCount(int unitCount, bool linkMapMode) {
    const int perPage = unitsPerPage(linkMapMode);
    return unitCount <= perPage ? 1 : (unitCount + perPage - 1) / perPage;
}

QString diagramTabCaption(int page, bool linkMapMode) {
    const int n = unitsPerPage(linkMapMode);
    return QStringLiteral("Receivers %1 to %2").arg((page - 1) * n + 1).arg((page - 1) * n + n);
}

ColumnLayout layoutColumns(double pageWidth) {
    ColumnLayout layout;
    layout.width = pageWidth * 0.9 / 4;
    const double margin = pageWidth * 0.05;
    for (int c = 0; c < 4; ++c)
        layout.x[c] = static_cast<int>(std::lround(margin + c * layout.width));
    return layout;
}

QString shortenedName(const QString& name, double maxWidth,
                      const std::function<double(const QString&)>& width) {
    if (name.isEmpty() || width(name) <= maxWidth)
        return name;
    // The longest beginning that fits, found in a few measurements: a longer beginning is never
    // narrower, so halving the range finds the length that cutting one character at a time ends at.
    qsizetype fits = 0;  // nothing left counts as fitting: cutting stops there
    qsizetype tooWide = name.size();
    while (tooWide - fits > 1) {
        const qsizetype middle = fits + (tooWide - fits) / 2;
        if (width(name.left(middle)) <= maxWidth)
            fits = middle;
        else
            tooWide = middle;
    }
    return name.left(std::max<qsizetype>(0, fits - 2)) + QStringLiteral("..");
}

QStringList unitLabelLines(const QString& label) {
    const qsizetype bracket = label.indexOf(QLatin1Char('('), 1);
    if (label.size() <= kLabelSplitLength || bracket < 0)
        return {label};
    return {label.left(bracket), label.mid(bracket)};
}

}  // namespace kestal::radio
