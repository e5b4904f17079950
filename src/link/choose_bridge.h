#pragma once
// Asking the user which of several bridges to use.
#include <QStringList>

namespace kestal {

// Shows the chooser with one line per bridge, the first preselected, and waits until the user picks a
// line or closes the chooser. The 1-based position of the line chosen (the first when none was
// clicked).
int chooseBridge(const QStringList& lines);

}  // namespace kestal
