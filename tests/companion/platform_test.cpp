/*
 * Exercises the platform layer under the companion: the stored-value parser, liveness markers, the
 * two kinds of shared lock, and the guard for mapped files. Locks live in named objects, so
 * opening a name again gives a second route to the same mutex, and probe processes supply holders
 * that can be killed. The guard tests cut a mapped file short and then touch the pages it has
 * lost.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "companion.h"
#include "platform/lock_object.h"
#include "platform/mapping_guard.h"
#include "platform/named_objects.h"
#include "platform/ofd_lock.h"
#include "platform/value_store.h"
#include "probe_process.h"
#include "test_namespace.h"

namespace sonaux {
namespace {

// Four entries survive, in file order. A line is dropped whole, without ending the parse, when its
// closing quote is missing, its escape is unknown, its value is absent or text follows the value.
// Spaces around names and values, a carriage return and a last line without a newline are
// accepted.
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
    // The euro sign takes one 16-bit unit and the second character a surrogate pair, so that value
    // has three units. The last value is a lone UTF-8 lead byte, which cannot be converted and is
    // reported as not being a string.
    space.writeStoredValues(
        "\"A32\"=\"" + std::string(32, 'a') + "\"\n\"A33\"=\"" + std::string(33, 'a') +
        "\"\n\"Euro\"=\"\xE2\x82\xAC\xF0\x9F\x8E\xB5\"\n\"Num\"=dword:1\n\"Bad\"=\"\xC3\"\n");
    ValueStoreKey key;
    ASSERT_EQ(key.open(space.storeRoot(), "Software\\Orvanta\\Wavory"), 0);
    std::u16string text;
    bool notString = false;
    // The limit is in bytes and includes the NUL: 32 characters need 66 bytes and fit, 33 need 68
    // and give kMoreData with an empty text. The lookup ignores case, as a32 finds A32.
    EXPECT_EQ(key.readString("a32", 66, text, notString), 0);
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(key.readString("A33", 66, text, notString), ValueStoreKey::kMoreData);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(key.readString("Euro", 66, text, notString), 0);
    EXPECT_EQ(text, u"\u20AC\U0001F3B5");
    // A value of another type still returns 0, so callers have to look at notString before using
    // the text.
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
    // The tests use the folder directly, without attachProcess, so it has to be prepared here.
    // This leaves the guard object behind, which is why an otherwise empty folder still lists one
    // name.
    void SetUp() override { ASSERT_EQ(companion.ensureFolder(), 0); }
    test::TestNamespace space;
    // Declared after space because its settings come from there; it is also destroyed first.
    Companion companion{space.settings()};
};

TEST_F(SonauxNamedObjects, MarkerIsHeldExactlyWhileItsHolderKeepsIt) {
    const std::string name = companion.names().livenessMarker(77);
    EXPECT_FALSE(named::markerHeld(companion.folder(), name));
    int fd = -1;
    ASSERT_EQ(named::createHeldMarker(companion.folder(), name, fd), 0);
    EXPECT_TRUE(named::markerHeld(companion.folder(), name));
    int second = -1;
    // A second marker of the same name is refused even to the process that holds the first.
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
    // Asking also cleans up: the unheld marker is gone from the folder afterwards.
    EXPECT_FALSE(named::markerHeld(companion.folder(), name));
    EXPECT_EQ(space.objectNames(), std::vector<std::string>{companion.names().guard()});
}

// Tries the mutex from another thread, so a recursive hold of this thread does not count as free.
int tryFromAnotherThread(pthread_mutex_t* mutex) {
    int result = -1;
    // The same thread must lock and unlock, so both happen in here. The join makes sure result is
    // written before it is returned.
    std::thread([&] {
        result = pthread_mutex_trylock(mutex);
        if (result == 0) {
            pthread_mutex_unlock(mutex);
        }
    }).join();
    return result;
}

TEST_F(SonauxNamedObjects, MainLockIsRecursiveAndExcludesOtherHolders) {
    MappingPair first;
    pthread_mutex_t* mutex = nullptr;
    ASSERT_EQ(companion.openLockObject(companion.names().mainLock(), LockKind::recursive, first, mutex), 0);
    MainLock lock;
    lock.attach(mutex);
    Companion other(space.settings());
    MappingPair second;
    pthread_mutex_t* otherMutex = nullptr;  // the same lock through another mapping
    ASSERT_EQ(other.openLockObject(other.names().mainLock(), LockKind::recursive, second, otherMutex), 0);

    // Two takes need two releases: after the first unlock the other mapping still reports EBUSY,
    // and only the second one frees the mutex.
    ASSERT_TRUE(lock.lock());
    ASSERT_TRUE(lock.lock());  // the holding thread takes it again
    EXPECT_EQ(tryFromAnotherThread(otherMutex), EBUSY);
    lock.unlock();
    EXPECT_EQ(tryFromAnotherThread(otherMutex), EBUSY);
    lock.unlock();
    EXPECT_EQ(tryFromAnotherThread(otherMutex), 0);

    // Another thread of the same process waits for the holder.
    ASSERT_TRUE(lock.lock());
    // Atomic because this thread reads it while the waiter may be writing. The check before unlock
    // holds whether or not the waiter has started yet, since it cannot get past lock() until then.
    std::atomic<bool> entered{false};
    std::thread waiter([&] {
        if (lock.lock()) {
            entered = true;
            lock.unlock();
        }
    });
    EXPECT_FALSE(entered);
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(entered);
    other.closeNamedMapping(second);
    companion.closeNamedMapping(first);
}

TEST_F(SonauxNamedObjects, LocksOfAKilledHolderGoToTheNextTaker) {
    const std::pair<std::string, LockKind> locks[] = {{companion.names().mainLock(), LockKind::recursive},
                                                      {companion.names().registryLock(), LockKind::single}};
    for (const auto& [name, kind] : locks) {
        test::ProbeProcess holder(space.environment(), true);
        ASSERT_EQ(holder.ask(kind == LockKind::recursive ? "hold-main-lock" : "hold-registry-lock"), "held");
        MappingPair object;
        pthread_mutex_t* mutex = nullptr;
        ASSERT_EQ(companion.openLockObject(name, kind, object, mutex), 0);
        // Shows that the probe really holds the lock before it is killed; otherwise the takes
        // below would prove nothing.
        EXPECT_EQ(pthread_mutex_trylock(mutex), EBUSY);
        holder.kill();
        // The first take after the death reports it, so a caller can tell that the protected data
        // may be half written. It also has to make the mutex consistent before the unlock, or the
        // second take would fail.
        EXPECT_EQ(takeLockMutex(mutex), Taken::heldAfterDeadHolder) << name;
        pthread_mutex_unlock(mutex);
        EXPECT_EQ(takeLockMutex(mutex), Taken::held) << name;  // consistent again
        pthread_mutex_unlock(mutex);
        companion.closeNamedMapping(object);
    }
}

TEST_F(SonauxNamedObjects, RegistryLockAdmitsOneAtATime) {
    MappingPair object;
    pthread_mutex_t* mutex = nullptr;
    ASSERT_EQ(companion.openLockObject(companion.names().registryLock(), LockKind::single, object, mutex), 0);
    RegistryLock lock;
    lock.attach(mutex);
    test::ProbeProcess other(space.environment(), true);
    ASSERT_EQ(other.ask("hold-registry-lock"), "held");
    std::atomic<bool> acquired{false};
    // The taker can get in only once the other process is gone. acquire() returns true for a lock
    // inherited from a dead holder too, so acquired ends up set.
    std::thread taker([&] {
        if (lock.acquire()) {
            acquired = true;
            lock.release();
        }
    });
    EXPECT_FALSE(acquired);
    other.kill();  // the holder's end hands it to the waiting thread
    taker.join();
    EXPECT_TRUE(acquired);
    companion.closeNamedMapping(object);
}

TEST_F(SonauxNamedObjects, ALockObjectNotLaidOutAsThatLockIsRefused) {
    // A name taken by an object of the right owner and size that is no lock, held open by another
    // process, and a lock of the other kind.
    const std::string squatted = companion.names().mainLock();
    int fd = -1;
    ASSERT_EQ(companion.folder().createExclusive(squatted, fd), 0);
    ASSERT_EQ(::ftruncate(fd, lockObject::kSize), 0);
    // The shared lock on the holder byte marks the file as in use. Without it the object would
    // count as nobody's and be made afresh instead of being refused.
    ASSERT_EQ(ofd::lockShared(fd, ofd::kHolderByte), 0);
    MappingPair object;
    pthread_mutex_t* mutex = nullptr;
    // A refusal leaves the pair empty and the mutex pointer null, so there is nothing to close.
    EXPECT_EQ(companion.openLockObject(squatted, LockKind::recursive, object, mutex), EBADMSG);
    EXPECT_EQ(mutex, nullptr);
    EXPECT_EQ(object.handle, 0u);
    // Once nobody holds it, it is nobody's: it is made afresh as a lock.
    ::close(fd);
    // Closing fd dropped the shared lock, so the same name now yields a working mutex.
    ASSERT_EQ(companion.openLockObject(squatted, LockKind::recursive, object, mutex), 0);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(takeLockMutex(mutex), Taken::held);
    pthread_mutex_unlock(mutex);
    companion.closeNamedMapping(object);

    MappingPair registry;
    ASSERT_EQ(companion.openLockObject(companion.names().registryLock(), LockKind::single, registry, mutex),
              0);
    // The registry pair stays open during this call, so the object is in use and its kind counts:
    // a single lock is not accepted as a recursive one.
    EXPECT_EQ(companion.openLockObject(companion.names().registryLock(), LockKind::recursive, object, mutex),
              EBADMSG);
    companion.closeNamedMapping(registry);
}

TEST(SonauxMainLock, AMutexMadeUnusableFailsTheCallInsteadOfHanging) {
    // A taker that broke the rules (released after a dead holder without making the mutex consistent)
    // leaves it unusable for good: calls then report a failure.
    test::TestNamespace space;
    Companion producer(space.settings());
    producer.attachProcess();
    ASSERT_TRUE(producer.registered());
    Companion breaker(space.settings());
    MappingPair object;
    pthread_mutex_t* mutex = nullptr;
    ASSERT_EQ(breaker.openLockObject(breaker.names().mainLock(), LockKind::recursive, object, mutex), 0);
    std::thread([&] { pthread_mutex_lock(mutex); }).join();  // the thread ends holding it
    // EOWNERDEAD still gives this thread the mutex. Unlocking it without pthread_mutex_consistent
    // makes every later lock attempt fail with ENOTRECOVERABLE, which is the state the producer
    // meets below.
    ASSERT_EQ(pthread_mutex_lock(mutex), EOWNERDEAD);
    pthread_mutex_unlock(mutex);

    EXPECT_FALSE(producer.mainLock().lock());
    EXPECT_FALSE(producer.mainLock().lock());  // a failed take leaves nothing half held
    unsigned char status[218] = {};
    unsigned char result[12] = {};
    std::array<unsigned char, 84> message{};
    message[8] = 3;  // open
    // The failed lock must surface twice: as the refused result, and as a status line naming the
    // wait that failed. The zeroed status buffer keeps its text terminated for the search.
    EXPECT_EQ(producer.mapMessage(status, result, message.data(), nullptr), kResultRefused);
    EXPECT_NE(std::string(reinterpret_cast<char*>(status + layout::statusRecord::kText))
                  .find("f. WaitForSingleObject"),
              std::string::npos);
    breaker.closeNamedMapping(object);
}

// A file of `pages` pages mapped shared, as another process's object would be.
class SharedFile {
  public:
    // If opening, sizing or mapping fails, bytes_ stays null, so tests check bytes() first. The
    // path depends on the namespace alone: two objects of one namespace map the same file, and the
    // later one truncates and resizes it.
    explicit SharedFile(const test::TestNamespace& space, std::size_t pages)
        : size_(pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
        fd_ = ::open((space.storeRoot() + ".shared").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) == 0) {
            void* address = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
            bytes_ = address == MAP_FAILED ? nullptr : static_cast<unsigned char*>(address);
        }
    }
    // Releases just what the constructor obtained, as either step may have failed.
    ~SharedFile() {
        if (bytes_ != nullptr) {
            ::munmap(bytes_, size_);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    unsigned char* bytes() const { return bytes_; }
    std::size_t size() const { return size_; }
    // The descriptor stays open after mapping so tests can shorten the file and read it without
    // going through the view.
    int fd() const { return fd_; }

  private:
    std::size_t size_;
    int fd_ = -1;
    unsigned char* bytes_ = nullptr;
};

TEST(SonauxMappingGuard, ABusErrorInAWatchedViewLeavesZerosAndIsCounted) {
    test::TestNamespace space;
    SharedFile file(space, 3);
    ASSERT_NE(file.bytes(), nullptr);
    const std::size_t page = file.size() / 3;
    // volatile makes each access below really touch memory; otherwise the compiler could answer a
    // read from the value just written and no fault would occur.
    volatile unsigned char* bytes = file.bytes();
    // A non-zero byte, so that the zero read later shows the page was replaced.
    bytes[2 * page] = 7;
    mappingGuard::watch(file.bytes(), file.size());
    const uint32_t faultsBefore = mappingGuard::faultCount();
    // One of three pages remains, so touching the third would normally raise SIGBUS. The view has
    // to be watched before that happens.
    ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(page)), 0);  // another process cuts it short

    EXPECT_EQ(bytes[2 * page], 0);  // no signal: zeros where the file has gone
    bytes[2 * page + 1] = 9;        // writes go to this process's own memory
    EXPECT_EQ(bytes[2 * page + 1], 9);
    // Three accesses to the lost page count as one fault, because after the first the page is
    // backed by private memory.
    EXPECT_EQ(mappingGuard::faultCount(), faultsBefore + 1);
    EXPECT_TRUE(mappingGuard::faulted(file.bytes()));
    // The part of the view the file still holds is still the file.
    bytes[5] = 42;
    unsigned char shared = 0;
    EXPECT_EQ(::pread(file.fd(), &shared, 1, 5), 1);
    EXPECT_EQ(shared, 42);
    // Unwatching also forgets the fault recorded for this view.
    mappingGuard::unwatch(file.bytes());
    EXPECT_FALSE(mappingGuard::faulted(file.bytes()));
}

TEST(SonauxMappingGuardDeathTest, ABusErrorOutsideTheWatchedViewsStillEndsTheProcess) {
    test::TestNamespace space;
    // Accepts death by a signal or a non-zero exit code. The _Exit(0) at the end of the child is
    // reached only if the write did not end the process, and then the test fails.
    const auto ended = [](int status) { return WIFSIGNALED(status) || WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(
        {
            SharedFile watched(space, 1);
            mappingGuard::watch(watched.bytes(), watched.size());
            SharedFile other(space, 2);
            if (::ftruncate(other.fd(), 0) == 0) {
                // The file is now empty, so even its first byte is out of reach. This address lies
                // in a view that was never passed to watch, so the guard must not absorb the
                // fault.
                static_cast<volatile unsigned char*>(other.bytes())[0] = 1;
            }
            std::_Exit(0);
        },
        ended, "");
}

}  // namespace
}  // namespace sonaux
