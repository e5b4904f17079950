// What a link that comes back gives the interface again: the room and channel it was last given, and
// before a text that writes module memory the memory address line that data belongs to. And what a
// write for a room and channel sends first, after whatever went out before it.
#include "link/interface_address.h"
#include "link/link.h"
#include "link/link_state.h"
#include "support/fake_link.h"
#include "support/link_test_environment.h"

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

// What went out before, the target of a write, and the lines that go out ahead of the write.
struct TargetCase {
    const char* sentBefore;
    QStringList target;
    QStringList addressedFirst;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << '"' << QString::fromLatin1(c.sentBefore).replace(u'\r', u' ').trimmed().toStdString() << "\" then "
        << c.target.join(u' ').toStdString();
}

class WriteTargetTest : public ::testing::TestWithParam<TargetCase> {
  protected:
    WriteTargetTest() {
        forgetAddressLines();
        installLink(LinkKind::Ftdi, &link);
        gFtdiConnected = true;
    }
    ~WriteTargetTest() override {
        gFtdiConnected = false;
        installLink(LinkKind::Ftdi, nullptr);
        forgetAddressLines();
    }

    test::LinkTestEnvironment env;
    test::FakeLink link{&gFtdiConnected};
};

TEST_P(WriteTargetTest, AWriteGoesOutAfterTheAddressTheInterfaceLacks) {
    const TargetCase& c = GetParam();
    noteTextWritten(QByteArray(c.sentBefore));
    const InterfaceTarget target(c.target);
    EXPECT_EQ(target.isHeld(), c.addressedFirst.isEmpty());
    sendTo(target, u"DAT:191");
    QStringList sent;
    for (const QByteArray& text : std::as_const(link.sent))
        sent << QString::fromLatin1(text).chopped(1);
    EXPECT_EQ(sent, c.addressedFirst + QStringList{"DAT:191"});
    EXPECT_TRUE(target.isHeld());
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteTargetTest,
    ::testing::Values(
        // The room holds whatever form its line took, in any case; a write naming its channel itself
        // does not look at the channel.
        TargetCase{"ro 4\r", {"ro 4"}, {}}, TargetCase{"ch:ALL\rro:4\r", {"ro 4"}, {}},
        TargetCase{"RO:4,0\rch:2\r", {"ro 4"}, {}}, TargetCase{"ro  44, 1\r", {"RO:300"}, {}},
        TargetCase{"RO: 44, 1\r", {"ro  44, 1"}, {}},
        // Another room: the target's own lines. None given yet is no other.
        TargetCase{"ro: 11\r", {"ro 4"}, {"ro 4"}}, TargetCase{"", {"ro 4"}, {}},
        TargetCase{"ro:4\r", {"ch:ALL", "ro:4"}, {}}, TargetCase{"ch:3\r", {"ro:6,0", "ch:2"}, {"ch:2"}},
        TargetCase{"ro 4\rro:6,0\rch:2\r", {"ro 4"}, {"ro 4"}},
        TargetCase{"ro  44, 1\r", {"ro 44"}, {"ro 44"}},
        // A channel and a room: both when the room differs, the channel alone when only it does.
        TargetCase{"ro:4\rch:ALL\r", {"ro:6,0", "ch:2"}, {"ro:6,0", "ch:2"}},
        TargetCase{"ro:6\rch:ALL\r", {"ro:6,0", "ch:2"}, {"ch:2"}},
        TargetCase{"ch:ALL\rro:4\rro:6,0\rCHA: 2\r", {"ro:6,0", "ch:2"}, {}},
        TargetCase{"ro:4\rcha:all\r", {"ch:ALL", "ro:4"}, {}},
        TargetCase{"ro:4\rch:0\r", {"ch:ALL", "ro:4"}, {}},
        TargetCase{"ro:4\rCHA: 3\r", {"ch:ALL", "ro:4"}, {"ch:ALL"}},
        // A line whose value cannot be read holds only as the same text.
        TargetCase{"ro:abc\r", {"ro:abc"}, {}}, TargetCase{"ro:abc\r", {"ro:4"}, {"ro:4"}},
        // Lines that are no address leave it as it was.
        TargetCase{"ro 4\rADD:9\rCHA: 4\rDAT:127\rcom 8\r", {"ro 4"}, {}}));

TEST(InterfaceTargetTest, NoTargetSendsNothing) {
    test::LinkTestEnvironment env;
    test::FakeLink link{&gFtdiConnected};
    installLink(LinkKind::Ftdi, &link);
    gFtdiConnected = true;
    forgetAddressLines();
    sendTo(InterfaceTarget(), u"DAT:191");
    EXPECT_TRUE(link.sent.isEmpty());
    gFtdiConnected = false;
    installLink(LinkKind::Ftdi, nullptr);
}

}  // namespace
