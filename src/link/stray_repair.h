#pragma once
// What a stray of the running transfer (input_while_busy/transfer_activity.h) changed of the link's
// shared state is put back, through the input rule's repair (TransferActivity::setStrayRepair), from
// the program's start on: the reply state and the packet replies as the receive decoder left them,
// gTransferOk and the Cancel, the wired and block buffers as the transfer left them. A handler inside the
// transfer's wait that clears the prompt flag before its send, fills the block buffer, or clears gTransferOk
// once its own wait failed, changes nothing of the transfer's.

namespace kestal {

// The receive decoder has decoded what arrived: the reply state as it stands now is the transfer's.
void noteDecodedForStrayRepair();
// The user's Cancel of the transfer: it is part of the transfer.
void noteCancelForStrayRepair();

}  // namespace kestal
