#pragma once
// What the console's Enter does with the input line: a keyword is carried out (never sent, never
// stored in the history) and its reply replaces the input line; any other line is trimmed, stored in
// the history, rewritten (binary literal, inline expression) and sent with a carriage return.
#include <QString>
#include <functional>

namespace kestal {

// The console's first output, shown again after the console was unloaded.
inline const QString kConsoleGreeting = QStringLiteral("If no response. Check COM port and cables.\r\n");

// Runs the typed line. `setInputLine` replaces the input line; it may be called after waits on the
// link, so it must cope with a console that was closed meanwhile.
void runConsoleLine(const QString& typed, const std::function<void(const QString&)>& setInputLine);

// The reply of a keyword whose window is not part of this program yet.
QString windowNotAvailableReply(const QString& windowName);

}  // namespace kestal
