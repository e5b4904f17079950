#pragma once
// Bridge memory images built by hand in the tests, record by record, to hold the program's encodings
// against.
#include <QByteArray>
#include <QString>
#include <initializer_list>

namespace kestal::test {

// A 16-byte name record: its first byte, the room byte, then (for a channel or scene) the number byte and
// the name's characters, zero-padded.
QByteArray nameRecord(int first, int room, const QByteArray& characters);
QByteArray numberedRecord(int first, int room, int number, const QByteArray& characters);
// A 4096-byte name image of the records, the rest zero.
QByteArray nameImage(std::initializer_list<QByteArray> records);
// A 20-byte level record of scenes 1 to 16 (missing levels 0).
QByteArray levelRecord(int room, int channel, std::initializer_list<int> levels);
// A 5120-byte level image of the records, the rest 0xFF.
QByteArray levelImage(std::initializer_list<QByteArray> records);

}  // namespace kestal::test
