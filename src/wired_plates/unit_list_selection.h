#pragma once
// The line a user chose in a list: its selected line. A list that takes the focus makes its first line
// current without selecting it, which chooses nothing.
#include <QListWidget>

namespace kestal {

inline int selectedRow(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

}  // namespace kestal
