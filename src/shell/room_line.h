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

// "ro:" and the text as typed for rooms below 256; "ro: <low>, <high>" (the room modulo 256 and the
// whole part of room / 256) from 256 on. Nothing for an empty, non-numeric or negative text.
std::optional<RoomLine> roomLineOf(QStringView text);

}  // namespace kestal
