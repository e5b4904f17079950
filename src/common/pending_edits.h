#pragma once
// Windows that keep what the user typed in a row until the row is left (as bound forms do) implement
// this, so that quitting writes those rows first and nothing typed is lost.
namespace kestal {

class PendingEdits {
  public:
    virtual ~PendingEdits() = default;
    // Writes the row being edited, as leaving it would.
    virtual void submitPendingEdits() = 0;
};

// Asks every loaded window that keeps pending edits to write them.
void submitAllPendingEdits();

}  // namespace kestal
