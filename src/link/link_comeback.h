#pragma once
// A link that was lost and is open again (a cable or interface plugged back in, a bridge reconnected):
// the installation is addressed again before the text whose sending brought the link back goes out,
// and that text's sender sees nothing of it. It gets the address the program last gave it
// (interface_address.h), so that what follows reaches what it was meant for, also in the middle of an
// upload to one module: an interface that was reset is addressed as the program left it, one whose
// cable only reconnected gets the address it has. A data line of module memory that brought the link
// back is preceded by the memory address line it belongs to, so its byte lands where it was meant to. The
// sender's reply state stays as it left it just before the hand-over, so a reply line or prompt of the
// comeback's own lines never passes for the text's answer.
#include "link_state.h"

#include <QByteArray>
#include <functional>

namespace kestal {

class LinkComeback {
  public:
    // Taken when a text's sending finds the link lost, before the link is opened again and anything is
    // sent: the reply state as the sender left it for that text (one taken when the loss was noticed
    // would bring back what the sender has cleared since, such as the prompt flag it clears before the
    // send), and nothing owed any more (the lost link answers nothing, and the kept text is owed its
    // answer only once it goes out).
    LinkComeback();
    LinkComeback(const LinkComeback&) = delete;
    LinkComeback& operator=(const LinkComeback&) = delete;

    // Once the link is open again: a lone carriage return through `writeRaw` ends a line the device may
    // hold half, the house line owed to an unconfirmed house change (interface_address.h) and the address
    // lines follow through the command channel (the main window's while none went out yet), and the
    // module memory address line before `kept` when that text writes module memory at it; once their
    // answers are in (or their time is up), the sender's reply state is put back whole.
    void readdress(const std::function<void(const QByteArray&)>& writeRaw, const QByteArray& kept);

    // A text that goes out now, after being kept back, is owed its answers from here on.
    static void noteKeptText(const QByteArray& text);

  private:
    const ReplyState sendersReply_;
};

}  // namespace kestal
