#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "companion.h"
#include "platform/named_objects.h"
#include "platform/ofd_lock.h"
#include "platform/value_store.h"
#include "probe_process.h"
#include "test_namespace.h"

namespace sonaux {
namespace {

TEST(SonauxValueStore, ParsesStringsAndOtherTypes) {
    const auto values = parseStoredValues(
        "; comment\n[Software\\Orvanta\\Wavory]\n\"RealDevIn\"=\"Mic \\\"A\\\" \\\\ 1\"\r\n"
        "  \"RealDevice\" = \"Speakers\"  \n\"Level\"=dword:00000010\n\"Broken\"=\"no end\n"
        "\"Bad\"=\"x\\q\"\nnot a line\n\"Empty\"=\n\"Trailing\"=\"a\" b\n\"Blank\"=\"\"");
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].name, "RealDevIn");
    EXPECT_EQ(values[0].text, "Mic \"A\" \\ 1");
    EXPECT_TRUE(values[0].isString);
    EXPECT_EQ(values[1].text, "Speakers");
    EXPECT_EQ(values[2].name, "Level");
    EXPECT_FALSE(values[2].isString);
    EXPECT_EQ(values[3].name, "Blank");
    EXPECT_EQ(values[3].text, "");
}

TEST(SonauxValueStore, ReadsWithTheBufferLimitOf16BitCharacters) {
    test::TestNamespace space;
    space.writeStoredValues(
        "\"A32\"=\"" + std::string(32, 'a') + "\"\n\"A33\"=\"" + std::string(33, 'a') +
        "\"\n\"Euro\"=\"\xE2\x82\xAC\xF0\x9F\x8E\xB5\"\n\"Num\"=dword:1\n\"Bad\"=\"\xC3\"\n");
    ValueStoreKey key;
    ASSERT_EQ(key.open(space.storeRoot(), "Software\\Orvanta\\Wavory"), 0);
    std::u16string text;
    bool notString = false;
    EXPECT_EQ(key.readString("a32", 66, text, notString), 0);
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(key.readString("A33", 66, text, notString), ValueStoreKey::kMoreData);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(key.readString("Euro", 66, text, notString), 0);
    EXPECT_EQ(text, u"\u20AC\U0001F3B5");
    EXPECT_EQ(key.readString("Num", 66, text, notString), 0);
    EXPECT_TRUE(notString);
    EXPECT_EQ(key.readString("Bad", 66, text, notString), 0);
    EXPECT_TRUE(notString);
    EXPECT_EQ(key.readString("Missing", 66, text, notString), ENOENT);
    EXPECT_EQ(key.open(space.storeRoot(), "Software\\Orvanta\\Other"), ENOENT);
    EXPECT_EQ(key.open(space.storeRoot(), "Software\\..\\Orvanta\\Wavory"), ENOENT);
    EXPECT_EQ(key.open("", "Software\\Orvanta\\Wavory"), ENOENT);
}

class SonauxNamedObjects : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(companion.ensureFolder(), 0); }
    test::TestNamespace space;
    Companion companion{space.settings()};
};

TEST_F(SonauxNamedObjects, MarkerIsHeldExactlyWhileItsHolderKeepsIt) {
    const std::string name = companion.names().livenessMarker(77);
    EXPECT_FALSE(named::markerHeld(companion.folder(), name));
    int fd = -1;
    ASSERT_EQ(named::createHeldMarker(companion.folder(), name, fd), 0);
    EXPECT_TRUE(named::markerHeld(companion.folder(), name));
    int second = -1;
    EXPECT_EQ(named::createHeldMarker(companion.folder(), name, second), EEXIST);
    named::removeHeldMarker(companion.folder(), name, fd);
    EXPECT_FALSE(named::markerHeld(companion.folder(), name));
    EXPECT_EQ(space.objectNames(), std::vector<std::string>{companion.names().guard()});
}

TEST_F(SonauxNamedObjects, LeftOverMarkerOfAGoneHolderCountsDeadAndGoes) {
    const std::string name = companion.names().livenessMarker(78);
    int fd = -1;
    ASSERT_EQ(companion.folder().createExclusive(name, fd), 0);  // exists but nobody holds it
    ::close(fd);
    EXPECT_FALSE(named::markerHeld(companion.folder(), name));
    EXPECT_EQ(space.objectNames(), std::vector<std::string>{companion.names().guard()});
}

TEST_F(SonauxNamedObjects, MainLockIsRecursiveAndExcludesOtherHolders) {
    uint32_t first = 0;
    ASSERT_EQ(companion.openNamedObject(companion.names().mainLock(), first), 0);
    MainLock lock;
    lock.attach(companion.objects().handle(first)->fd);
    Companion other(space.settings());
    uint32_t second = 0;
    ASSERT_EQ(other.openNamedObject(other.names().mainLock(), second), 0);
    const int otherFd = other.objects().handle(second)->fd;

    lock.lock();
    lock.lock();  // the holding thread takes it again
    EXPECT_EQ(ofd::lockExclusive(otherFd, ofd::kLockByte, false), EAGAIN);
    lock.unlock();
    EXPECT_EQ(ofd::lockExclusive(otherFd, ofd::kLockByte, false), EAGAIN);
    lock.unlock();
    EXPECT_EQ(ofd::lockExclusive(otherFd, ofd::kLockByte, false), 0);
    ofd::unlock(otherFd, ofd::kLockByte);

    // Another thread of the same process waits for the holder.
    lock.lock();
    bool entered = false;
    std::thread waiter([&] {
        lock.lock();
        entered = true;
        lock.unlock();
    });
    EXPECT_FALSE(entered);
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(entered);
    other.closeNamedObject(second);
    companion.closeNamedObject(first);
}

TEST_F(SonauxNamedObjects, LocksOfAKilledHolderAreFree) {
    for (const std::string& name : {companion.names().mainLock(), companion.names().registryLock()}) {
        test::ProbeProcess holder(space.environment(), true);
        const bool main = name == companion.names().mainLock();
        ASSERT_EQ(holder.ask(main ? "hold-main-lock" : "hold-registry-lock"), "held");
        uint32_t handle = 0;
        ASSERT_EQ(companion.openNamedObject(name, handle), 0);
        const int fd = companion.objects().handle(handle)->fd;
        EXPECT_EQ(ofd::lockExclusive(fd, ofd::kLockByte, false), EAGAIN);
        holder.kill();
        EXPECT_EQ(ofd::lockExclusive(fd, ofd::kLockByte, false), 0) << name;
        companion.closeNamedObject(handle);
    }
}

TEST_F(SonauxNamedObjects, RegistryLockAdmitsOneAtATime) {
    uint32_t handle = 0;
    ASSERT_EQ(companion.openNamedObject(companion.names().registryLock(), handle), 0);
    RegistryLock lock;
    lock.attach(companion.objects().handle(handle)->fd);
    test::ProbeProcess other(space.environment(), true);
    ASSERT_EQ(other.ask("hold-registry-lock"), "held");
    std::atomic<bool> acquired{false};
    std::thread taker([&] {
        lock.acquire();
        acquired = true;
        lock.release();
    });
    EXPECT_FALSE(acquired);
    other.kill();  // the holder's end frees it for the waiting thread
    taker.join();
    EXPECT_TRUE(acquired);
    companion.closeNamedObject(handle);
}

}  // namespace
}  // namespace sonaux
