/*
 * Gives the machine's local date and time unless a replacement source is set; the source sits in a
 * function-local static, built on first use.
 */
#include "wall_clock.h"

namespace kestal {

namespace {

std::function<QDateTime()>& localDateTimeSource() {
    static std::function<QDateTime()> source;
    return source;
}

}  // namespace

QDateTime localDateTime() {
    return localDateTimeSource() ? localDateTimeSource()() : QDateTime::currentDateTime();
}

void setLocalDateTimeSource(std::function<QDateTime()> source) {
    localDateTimeSource() = std::move(source);
}

}  // namespace kestal
