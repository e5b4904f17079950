/*
 * Holds the tail of the received text in one shared object and signals changed() after each
 * replacement or append, once the text has been trimmed.
 */
#include "console_echo.h"

namespace kestal {

void ConsoleEcho::setText(const QString& text) {
    text_ = text.size() > kMaxCharacters ? text.right(kMaxCharacters) : text;
    Q_EMIT changed();
}

void ConsoleEcho::append(QStringView echo) {
    text_ += echo;
    int prompts = 0;
    for (qsizetype i = text_.size() - 1; i >= 0; --i) {
        if (text_[i] == u'>' && ++prompts == 11) {
            text_.remove(0, i);
            break;
        }
    }
    // Runs after the prompt cut, because ten prompts with long output between them can still
    // exceed the limit.
    if (text_.size() > kMaxCharacters)
        text_.remove(0, text_.size() - kMaxCharacters);
    Q_EMIT changed();
}

ConsoleEcho& consoleEcho() {
    static ConsoleEcho echo;
    return echo;
}

}  // namespace kestal
