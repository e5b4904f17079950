#pragma once
// Numbers kept in the remote's tables as the windows and the gathering read them.
#include <QVariant>
#include <optional>

namespace kestal {

// A stored value as a 16-bit whole number: its numeric value (a Null or a text without a number reads
// 0, a fraction goes to the even neighbour); nothing when that lies outside -32768 to 32767.
std::optional<int> storedShort(const QVariant& value);

}  // namespace kestal
