#pragma once
// Windows that keep what the user typed in a row until the row is left (as bound forms do) implement
// this, so that quitting writes those rows first and nothing typed is lost, and so that an upload,
// report or copy that reads what they edit takes what they show.
class QWidget;

namespace kestal {

class PendingEdits {
  public:
    virtual ~PendingEdits() = default;
    // Writes the row being edited, as leaving it would.
    virtual void submitPendingEdits() = 0;
};

// Asks every loaded window that keeps pending edits to write them.
void submitAllPendingEdits();
// The same for every window but `reader` (nullptr: none): what an upload, report or copy reads from the
// project is what the other windows show, a room renamed in the room editor and not yet left included.
// The reader's own edits are its own to settle, as it does before its transfer.
void submitOtherPendingEdits(const QWidget* reader);

}  // namespace kestal
