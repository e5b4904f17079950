/*
 * Lays out bridge memory images byte by byte for the tests to compare against. A caller builds
 * each record first and passes the records in memory order; the image is then padded to its area's
 * fixed size.
 */
#include "bridge_test_support.h"

namespace kestal::test {

namespace {

// The records one after another, the rest of the area `fill`.
QByteArray areaImage(std::initializer_list<QByteArray> records, int size, char fill) {
    QByteArray image;
    for (const QByteArray& record : records)
        image += record;
    // Records longer than the area together would be cut here.
    image.resize(size, fill);
    return image;
}

}  // namespace

QByteArray nameRecord(int first, int room, const QByteArray& characters) {
    QByteArray record(16, '\0');
    record[0] = static_cast<char>(first);
    record[1] = static_cast<char>(room);
    record.replace(2, characters.size(), characters);
    // More than 14 characters make the record grow, so the surplus is dropped.
    return record.left(16);
}

QByteArray numberedRecord(int first, int room, int number, const QByteArray& characters) {
    return nameRecord(first, room, QByteArray(1, static_cast<char>(number)) + characters);
}

QByteArray nameImage(std::initializer_list<QByteArray> records) {
    return areaImage(records, 4096, '\0');
}

QByteArray levelRecord(int room, int channel, std::initializer_list<int> levels) {
    QByteArray record(20, '\0');
    // Room 300 gives 0x81, then 44.
    record[0] = static_cast<char>(0x80 + room / 256);
    record[1] = static_cast<char>(room % 256);
    record[2] = static_cast<char>(channel);
    // Sixteen levels fill bytes 3 to 18.
    int s = 3;
    for (const int level : levels)
        record[s++] = static_cast<char>(level);
    record[19] = '\xFF';
    return record;
}

QByteArray levelImage(std::initializer_list<QByteArray> records) {
    return areaImage(records, 5120, '\xFF');
}

}  // namespace kestal::test
