#pragma once
// The wall clock beside the monotonic one of clock.h: the machine's local date and time, as the user's
// clock shows it. Only what is sent or shown as a time of day reads it; tests fix it.
#include <QDateTime>
#include <functional>

namespace kestal {

QDateTime localDateTime();
// Replaces the wall clock; an empty function restores the machine's.
void setLocalDateTimeSource(std::function<QDateTime()> source);

}  // namespace kestal
