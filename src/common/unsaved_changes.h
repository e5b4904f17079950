#pragma once
// A transfer asked for while a window shows changes it has not saved. The transfers send and compare what
// is stored, so an upload asks first: Yes saves the changes and sends them, No sends what is stored and
// says so afterwards, Cancel sends nothing. A verify compares with what is stored and says so too.
#include <QString>
#include <functional>
#include <optional>

namespace kestal {

// What an upload over changes not saved is to do: `shown` names what shows them ("Event 3"),
// `storedNote` is what the user is told when what is stored goes instead (storedTransferNote).
struct UnsavedChanges {
    QString shown;
    QString storedNote;
};

// With `changes`, asks "<shown> has changes that are not saved.  Save them before the upload?" (Yes, No
// and Cancel; title "Upload"); Yes runs `save`. Nothing when the upload is not to go (Cancel, a save that
// failed); otherwise the note to show once the upload has run, empty when what goes is what is shown.
// Without `changes` the upload goes with nothing to say. The caller checks that it still exists: the
// question lets window events run.
std::optional<QString> settleUnsavedChanges(const std::optional<UnsavedChanges>& changes,
                                            const std::function<bool()>& save);

// "The bridge was sent the events as stored, not the changes shown to event 3, which are not saved."
// (device "bridge", verb "sent", stored "the events", changed "event 3"). With `changed` empty the
// changes are those of `stored` itself: "The bridge was sent string 1 as stored, not the changes
// shown, which are not saved."
QString storedTransferNote(const QString& device, const QString& verb, const QString& stored,
                           const QString& changed = QString());

// Shows the note of an upload that sent what is stored (nothing for an empty note).
void showStoredSentNote(const QString& note);

// A verify's result followed by the note that it compared what is stored, when there is one.
QString withStoredNote(const QString& result, const QString& note);

}  // namespace kestal
