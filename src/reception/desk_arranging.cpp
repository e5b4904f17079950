/*
 * Links each draggable element of the desk to the two settings fields that keep its place, and
 * works out one axis of a drag. Both functions return nothing rather than a fallback value, so a
 * caller must test the result before storing it.
 */
#include "desk_arranging.h"

#include <QHash>

namespace kestal {

namespace {

// The field names must stay the ones receptionLayout reads, or a dragged place would not come back
// at the next layout.
QHash<QString, ArrangingFields> fieldTable() {
    QHash<QString, ArrangingFields> table;
    // A button and its picture are two forms of one key and share its place.
    for (int i = 0; i <= 4; ++i) {
        const ArrangingFields fields{QStringLiteral("BX%1").arg(i), QStringLiteral("BY%1").arg(i)};
        table.insert(QStringLiteral("Command3_%1").arg(i), fields);
        table.insert(QStringLiteral("Image3_%1").arg(i), fields);
    }
    const ArrangingFields up{QStringLiteral("BXU"), QStringLiteral("BYU")};
    const ArrangingFields down{QStringLiteral("BXD"), QStringLiteral("BYD")};
    table.insert(QStringLiteral("Command1_0"), up);
    table.insert(QStringLiteral("Image2_0"), up);
    table.insert(QStringLiteral("Command1_1"), down);
    table.insert(QStringLiteral("Image2_1"), down);
    for (int n = 1; n <= 4; ++n) {
        table.insert(QStringLiteral("lblScene_%1").arg(n),
                     {QStringLiteral("S%1SeparateTxtX").arg(n), QStringLiteral("S%1SeparateTxtY").arg(n)});
    }
    table.insert(QStringLiteral("LstChannel"), {QStringLiteral("ChannelX"), QStringLiteral("ChannelY")});
    table.insert(QStringLiteral("DBGrid1"), {QStringLiteral("GridX"), QStringLiteral("GridY")});
    table.insert(QStringLiteral("Image1"), {QStringLiteral("LogoX"), QStringLiteral("LogoY")});
    // The channel sliders follow the master.
    table.insert(QStringLiteral("Slider1_0"), {QStringLiteral("SliMastX"), QStringLiteral("SliMastY")});
    return table;
}

}  // namespace

std::optional<ArrangingFields> arrangingFields(const QString& element) {
    // Built on the first call and only read afterwards.
    static const QHash<QString, ArrangingFields> table = fieldTable();
    const auto found = table.constFind(element);
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<int> draggedEdge(int edge, int pointer, int dragStart, int extent, int innerExtent) {
    // Summed in 64 bits so that extreme inputs cannot overflow. Edge 100, pointer 30 and start 10
    // give 120; with an extent of 50 that is accepted for an inner extent of 170 and refused for
    // 169.
    const qint64 moved = qint64(edge) + pointer - dragStart;
    if (moved < 0 || moved + extent > innerExtent)
        return std::nullopt;
    return int(moved);
}

}  // namespace kestal
