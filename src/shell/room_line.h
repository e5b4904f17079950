#pragma once
// The command line that addresses a room from the room box's text.
#include <QString>
#include <QStringView>
#include <optional>

namespace kestal {

struct RoomLine {
    QString line;  // without its carriage return
    int room = 0;
};

// "ro:" and the text as typed for rooms below 256 typed as digits (other forms of a whole number, "4." or
// "&H10", as the room they are); "ro: <low>, <high>" (the room modulo 256 and the whole part of
// room / 256) from 256 on. Nothing for a text that is not one whole number ("", "abc", "4.5") or a
// negative one.
std::optional<RoomLine> roomLineOf(QStringView text);

}  // namespace kestal
