// What a link that comes back gives the interface again: the room and channel it was last given, and
// before a text that writes module memory the memory address line that data belongs to.
#include "link/interface_address.h"

#include <gtest/gtest.h>
#include <QByteArray>

using namespace kestal;

namespace {

struct MemoryAddressCase {
    const char* sent;
    const char* kept;
    const char* readdressed;
};

void PrintTo(const MemoryAddressCase& c, std::ostream* os) {
    *os << '"' << c.sent << "\" then \"" << c.kept << '"';
}

class MemoryAddressLineTest : public ::testing::TestWithParam<MemoryAddressCase> {
  protected:
    ~MemoryAddressLineTest() override { forgetAddressLines(); }
};

TEST_P(MemoryAddressLineTest, ADataLineGetsTheAddressLineThatWentOutLast) {
    forgetAddressLines();
    noteTextWritten(QByteArray(GetParam().sent));
    EXPECT_EQ(memoryAddressLineFor(QByteArray(GetParam().kept)), QString::fromLatin1(GetParam().readdressed));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemoryAddressLineTest,
    ::testing::Values(
        // The forms the windows send, in any case.
        MemoryAddressCase{"ro:5\rch:3\radd: 33\r", "dat: 12\r", "add: 33"},
        MemoryAddressCase{"ADD:24\r", "DA:0\r", "ADD:24"}, MemoryAddressCase{"add 26\r", "DAT 1\r", "add 26"},
        // The last address line counts, also when data went out after it or the module changed since.
        MemoryAddressCase{"add: 1\rdat: 2\radd: 7\r", "dat: 3\r", "add: 7"},
        MemoryAddressCase{"add: 1\rdat: 2\rro:9\r", "dat: 3\r", "add: 1"},
        // A text that writes no module memory, or starts with its own address line, gets none.
        MemoryAddressCase{"add: 33\r", "ro:5\r", ""}, MemoryAddressCase{"add: 33\r", "add: 34\rdat: 1\r", ""},
        MemoryAddressCase{"add: 33\r", "date\r", ""}, MemoryAddressCase{"add: 33\r", "", ""},
        // No address line went out.
        MemoryAddressCase{"ro:5\rch:3\r", "dat: 12\r", ""}));

}  // namespace
