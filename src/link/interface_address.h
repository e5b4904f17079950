#pragma once
// The address the interface was last given: the last room line and the last channel line that went out
// to it, as they went out ("ro:4", "ro 4", "RO: 44, 1"; "ch:ALL", "ch  2", "CHA: 5"), whichever window
// or transfer sent them, and the module memory address the last "add:" line set. A wired device is addressed
// by the same two lines (its room and its device number). A link that comes back (link_comeback.h) gives them
// again: an interface that was reset is addressed as the program left it, one whose cable only reconnected is
// told the address it has. Only what went out counts: a text dropped while the link was away, or held back
// while it reconnects, has not reached the interface.
//
// This is the one place that knows the interface's address. A window never assumes that what it sent
// last is still there (another window, a transfer, the console or a comeback may have sent since): every
// write names the room and channel it is for (an InterfaceTarget) and goes out through sendTo(), which
// gives the interface that address first whenever it was last given another.
#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

namespace kestal {

// Each link notes the text it has just written to the interface.
void noteTextWritten(QByteArrayView bytes);
// A text a link could not carry (its device is away): the room, channel and memory address it gives are
// the address the installation is given when the link is back (addressLines()), so that the lines its
// sender sends after it reach what they were meant for, whatever the interface held before.
void noteTextRefusedAt(QByteArrayView bytes);
// Counts what was written to a link: every text noted above, and the raw bytes of a boot loader (which
// note each write). A transfer tells by it whether anything of it went out at all.
quint64 deviceWriteCount();
void noteRawBytesWritten();
// The room and channel lines, in the order they went out (or were refused); empty while none went out.
QStringList addressLines();
// The module memory address line that went out last ("add: 33", "ADD:24") when `text`, about to go out,
// starts with a memory data line ("dat: 12", "DA:0"), which writes at the address that line set: an
// interface reset since then would take the data to another address. Empty otherwise, and while no
// address line went out.
QString memoryAddressLineFor(QByteArrayView text);
// Forgets the address (a fresh program).
void forgetAddressLines();

// A house change the interface never confirmed (its answer lost, the adapter pulled behind it) may have
// left it in another house than the program holds: `houseLine` ("ho:12") puts the program's house back,
// and a link that comes back gives it first. Until it is settled (the interface answered that line, or a
// later change of house), owedHouseLine() gives it; empty while none is owed.
void oweHouseLine(const QString& houseLine);
QString owedHouseLine();
// The interface answered `houseLine` (or a change of house since): nothing is owed for it any more.
void settleHouseLine(const QString& houseLine);

// What a write is for, as the lines that address it in the order its window sends them: a room line
// alone ("ro 4") for writes that name their channel themselves, a channel and a room line ("ch:ALL",
// "ro:4"), or a wired device's room and device number ("ro:6,0", "ch:2"). Lines are compared by the
// values they give, whatever their form: "ro:4", "ro 4" and "ro:4,0" are room 4, "RO: 44, 1" is room
// 300 (low byte and high part), "ch:ALL", "cha:all" and "CHA:0" the whole room, "CHA: 5" and "ch:5"
// channel 5.
class InterfaceTarget {
  public:
    // No target: a row that has no room the interface could be told. Nothing goes out for it.
    InterfaceTarget() = default;
    explicit InterfaceTarget(QStringList lines) : lines_(std::move(lines)) {}

    bool isValid() const { return !lines_.isEmpty(); }
    const QStringList& lines() const { return lines_; }
    // Whether the interface was last given this room, and this channel when the target names one (or
    // no room, no channel at all yet).
    bool isHeld() const;

    bool operator==(const InterfaceTarget&) const = default;

  private:
    QStringList lines_;
};

// Gives the interface the target's address when it was last given another: every line of the target
// when its room differs (or cannot be compared), the channel line alone when only the channel does.
// Nothing when it holds it already or was given no room (no channel) yet, and nothing for no target. True
// when lines went out (their prompts are still on their way: a wait for the next line's answer awaits them
// first, owed_replies.h).
bool addressInterfaceFor(const InterfaceTarget& target);
// The same before lines that each wait for their answer (module memory writes, a fade's stop): the
// prompts of the address lines are awaited first, so that none is taken for the answer of what follows.
void addressInterfaceBeforeExchange(const InterfaceTarget& target);
// `line` for `target`: its address first when the interface lacks it. Nothing at all for no target.
void sendTo(const InterfaceTarget& target, QStringView line);

}  // namespace kestal
