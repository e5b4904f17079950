/*
 * Settles by one question whether an upload saves first, sends what is stored or stops, and words
 * the notes: one built beforehand travels in the changes and comes back only on No.
 */
#include "unsaved_changes.h"

#include "message_box.h"

namespace kestal {

std::optional<QString> settleUnsavedChanges(const std::optional<UnsavedChanges>& changes,
                                            const std::function<bool()>& save) {
    if (!changes)
        return QString();
    const MessageAnswer answer =
        showMessage(QStringLiteral("%1 has changes that are not saved.  Save them before the upload?")
                        .arg(changes->shown),
                    MessageButtons::YesNoCancel, MessageIcon::Question, QStringLiteral("Upload"));
    if (answer == MessageAnswer::No)
        return changes->storedNote;
    if (answer == MessageAnswer::Yes && save())
        return QString();
    // Cancel and a failed save both end here. No value means stop while an empty note means go, so
    // callers must test for a value, not for text.
    return std::nullopt;
}

QString storedTransferNote(const QString& device, const QString& verb, const QString& stored,
                           const QString& changed) {
    const QString shown = changed.isEmpty() ? QStringLiteral("the changes shown")
                                            : QStringLiteral("the changes shown to ") + changed;
    // One call fills all four markers, so a "%1" inside a device or event name is not taken for a
    // marker.
    return QStringLiteral("The %1 was %2 %3 as stored, not %4, which are not saved.")
        .arg(device, verb, stored, shown);
}

void showStoredSentNote(const QString& note) {
    if (!note.isEmpty())
        showMessage(note, MessageButtons::Ok, MessageIcon::Information, QStringLiteral("Upload"));
}

QString withStoredNote(const QString& result, const QString& note) {
    return note.isEmpty() ? result : result + QStringLiteral("\r\n") + note;
}

}  // namespace kestal
