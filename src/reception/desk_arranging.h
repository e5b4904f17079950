#pragma once
// Arranging the desk with the mouse: where a dragged element's place goes in the reception settings,
// and how far a drag may move it.
#include <QString>
#include <optional>

namespace kestal {

struct ArrangingFields {
    QString left;
    QString top;
};

// The settings fields of a draggable element's left and top edge; none for any other element.
std::optional<ArrangingFields> arrangingFields(const QString& element);

// One axis of a drag: the element's new edge for a pointer at `pointer` (in the element's own
// coordinates, as `dragStart`), when the element stays wholly within 0 .. innerExtent; none otherwise.
std::optional<int> draggedEdge(int edge, int pointer, int dragStart, int extent, int innerExtent);

}  // namespace kestal
