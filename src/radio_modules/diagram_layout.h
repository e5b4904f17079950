#pragma once
// The page arithmetic of the wiring diagrams: pages, tab captions, column places, shortened names and
// link-unit labels. All sizes are twips.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace kestal::radio {

inline constexpr int kReceiversPerPage = 4;
inline constexpr int kLinkUnitsPerPage = 2;
// Room a channel's name leaves free in its column: the box, its dots and its "Ch j: room:channel".
inline constexpr double kColumnReserve = 1300;

int unitsPerPage(bool linkMapMode);
// At least one page, rounded up.
int diagramPageCount(int unitCount, bool linkMapMode);
// The preview tab of a page (from 1): "Receivers 1 to 4", "Receivers 5 to 8"; link units "1 to 2".
QString diagramTabCaption(int page, bool linkMapMode);

struct ColumnLayout {
    double width = 0;
    std::array<int, 4> x{};  // left edge of each box column
};
ColumnLayout layoutColumns(double pageWidth);

// A name cut to fit `maxWidth` as measured: when anything was cut, its last two remaining characters
// become "..". A name that fits, or one that cannot shrink any further, is left whole or as short as
// it gets; an empty text stays empty.
QString shortenedName(const QString& name, double maxWidth,
                      const std::function<double(const QString&)>& width);

// A link unit's label on one line, or split before its "(" when longer than 8 characters and the "("
// is not its first character; the first part keeps its trailing blank.
QStringList unitLabelLines(const QString& label);

}  // namespace kestal::radio
