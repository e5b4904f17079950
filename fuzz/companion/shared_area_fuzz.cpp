// Another process of the user writes words of the exchange area and of a listener's segment between the
// calls of a producer, which calls every export; the listener side empties its segment now and then, and a
// third process loads and unloads the library. No call may fault, touch memory outside what it mapped or
// hang, whatever the words, and the producer's unload lets go of everything the calls took.
//
// Speed. Loading the producer and setting up the listener afresh for every input, and unloading them
// again, took a millisecond (some two hundred calls into the kernel on the memory file system), more than
// the calls themselves. So both stay registered for the whole run: every input starts from the area as it
// stood once they were set up, put back in place, with the segment's pages handed back to the system (zero
// again, as a new one's), and ends with what their unloads and the listener's withdrawal do to the area.
// The third process is made afresh for every input. Two kinds of step still cost a hundred times the
// others (a load or unload of the third process, and data of two megabytes and more, every page of which
// is new to the producer's view): each is chosen by its own byte value alone, and the fuzzer gives slow
// inputs less of its time (weigh_inputs_by_time.cpp), so they stay within reach without taking most of it.
#include <stdlib.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "companion.h"
#include "listener_fixture.h"
#include "wave_message.h"

namespace {

using namespace sonaux;
using namespace sonaux::layout;

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t half() { return static_cast<uint16_t>(byte() | byte() << 8); }
    uint32_t word() { return half() | static_cast<uint32_t>(half()) << 16; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr uint32_t kStartTick = 1000;
uint32_t tickValue = kStartTick;
uint32_t fuzzTick() {
    return tickValue;
}

// One object folder for the whole run, on the memory file system.
const CompanionSettings& fuzzSettings() {
    static const CompanionSettings settings = [] {
        std::string root = "/dev/shm/sonaux-fuzz-XXXXXX";
        if (::mkdtemp(root.data()) == nullptr) {
            std::abort();
        }
        static std::string removed = root;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removed, ignored);
        });
        CompanionSettings made;
        made.nameSuffix = "fuzz";
        made.objectFolder = root + "/objects";
        made.storeRoot = root + "/store";
        return made;
    }();
    return settings;
}

// Data lengths around the edges of a segment block and of a block mapping. Only their own byte values (4,
// 5 and 6) choose the last three, which are slow (see the top of the file): any other value picks one of
// the first four.
constexpr uint32_t kLengths[] = {0, 1, 64, 17640, 2096067, 2096068, 2500000};
constexpr std::size_t kShortLengths = 4;
constexpr int kMaxSteps = 48;

uint32_t dataLength(uint8_t value) {
    return value < std::size(kLengths) ? kLengths[value] : kLengths[value % kShortLengths];
}

// The kind of a step, 0 to 9: the step byte's last decimal digit. Only the byte 8 itself chooses the
// third process's load or unload (kind 8), which is slow; the other bytes that end in 8 write a word of
// the area (kind 0).
constexpr int kThirdProcessStep = 8;

int stepKind(uint8_t value) {
    const int kind = value % 10;
    return kind == kThirdProcessStep && value != kThirdProcessStep ? 0 : kind;
}

const unsigned char* messageData() {
    static const std::vector<unsigned char> data = sonaux::test::waveData(2500000);
    return data.data();
}

// As the listener side does once it has read its blocks: the segment is emptied and every block mapping
// released.
void drain(test::ListenerFixture& listener) {
    listener.discardBlocks();
    HeldLock held(listener.companion().mainLock());
    const ExchangeArea area = listener.companion().area();
    for (int32_t index = 0; index < kTables[kMappingTable].capacity; ++index) {
        area.entry(kMappingTable, index).setI32(mappingRecord::kReleaseRequest, 1);
    }
}

// The producer and the listener side, set up once: the producer loads first (so it holds the first
// process record), then the listener process with two listener records and a sparse segment.
class SetUpProcesses {
  public:
    SetUpProcesses() : producer_(fuzzSettings(), &fuzzTick) {
        producer_.libraryLoad();
        listener_.emplace(fuzzSettings(),
                          test::ListenerFixture::Options{
                              .flags = static_cast<uint16_t>(listenerRecord::kWantsDirection0 << 1 |
                                                             listenerRecord::kLimitsApply),
                              .firstLimit = 300,
                              .secondLimit = 7,
                              .sparseSegment = true});
        secondRecord_ = listener_->addRecord({.flags = listenerRecord::kWantsDirection0});
        HeldLock held(listener_->companion().mainLock());
        const ExchangeArea area = listener_->companion().area();
        area.setI32(area::kDemandCounters + 4, 1);
        setUp_.assign(area.data(), area.data() + area.size());
        producerObjects_ = producer_.objects().count();
        producerTokens_ = producer_.objects().lastToken();
    }

    Companion& producer() { return producer_; }
    test::ListenerFixture& listener() { return *listener_; }

    // The area, the segment and the producer's tokens as they were right after setting up.
    void restore() {
        {
            HeldLock held(listener_->companion().mainLock());
            std::memcpy(listener_->companion().area().data(), setUp_.data(), setUp_.size());
        }
        const ByteView segment = listener_->segment();
        if (::madvise(segment.data(), segment.size(), MADV_REMOVE) != 0) {
            std::abort();
        }
        listener_->discardBlocks();  // the header as the listener first wrote it
        producer_.objects().restartTokensAfter(producerTokens_);
    }

    // What the producer's unload does to the area; what it took must all be let go.
    void unloadProducer() {
        producer_.leaveArea();
        if (producer_.objects().count() != producerObjects_) {
            std::abort();
        }
    }

    // What the listener side's withdrawal and unload do to the area.
    void withdrawListener() {
        Companion& companion = listener_->companion();
        {
            HeldLock held(companion.mainLock());
            companion.freeSlot(kListenerTable, secondRecord_);
            companion.freeSlot(kListenerTable, listener_->index());
        }
        companion.leaveArea();
    }

  private:
    Companion producer_;
    std::optional<test::ListenerFixture> listener_;
    int32_t secondRecord_ = kEmptySlot;
    std::vector<unsigned char> setUp_;
    std::size_t producerObjects_ = 0;
    uint32_t producerTokens_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) {
        return 0;  // no step: nothing is called (and the fuzzer's first, uncounted run sets nothing up)
    }
    // Made by the first input that runs, so that the fuzzer counts the setting up in its coverage.
    static SetUpProcesses processes;
    processes.restore();
    Input input(bytes, size);
    tickValue = kStartTick;
    Companion& producer = processes.producer();
    test::ListenerFixture& listener = processes.listener();
    auto other = std::make_unique<Companion>(fuzzSettings(), &fuzzTick);
    const ExchangeArea area = listener.companion().area();
    const ByteView segment = listener.segment();

    unsigned char status[statusRecord::kSize] = {};
    unsigned char result[streamResult::kSize] = {};
    unsigned char records[area::kMixRecordCount * mixRecord::kSize] = {};
    int32_t slots[4] = {kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};
    for (int step = 0; step < kMaxSteps && input.more(); ++step) {
        switch (stepKind(input.byte())) {
            case 0: {
                const uint32_t offset = input.half() % (area::kSize / 4) * 4;
                area.setU32(offset, input.word());
                break;
            }
            case 1: {
                // Mostly the header, where every field the library reads lies.
                const bool header = input.byte() < 192;
                const uint32_t offset =
                    header ? input.byte() % 32 * 4 : input.word() % (segment::kSize / 4) * 4;
                segment.setU32(offset, input.word());
                break;
            }
            case 2: {
                const uint8_t choice = input.byte();
                constexpr uint32_t kinds[] = {waveMessage::kOpen, waveMessage::kClose, 0, 9};
                const uint32_t kind = kinds[choice % 4];
                const uint32_t length = dataLength(input.byte());
                const uint16_t rate = input.half();
                const uint8_t align = input.byte();
                const auto message = test::waveMessage(kind, (choice & 4) != 0, length, rate, align);
                const ByteView resultView(result, sizeof result);
                int32_t& remembered = slots[(choice >> 4) % 4];
                resultView.setI32(streamResult::kStreamSlot,
                                  (choice & 8) != 0 ? static_cast<int32_t>(input.word()) : remembered);
                resultView.setU16(streamResult::kCallerValue, input.half());
                producer.mapMessage(status, result, message.data(), length != 0 ? messageData() : nullptr);
                if (kind == waveMessage::kOpen) {
                    remembered = resultView.i32(streamResult::kStreamSlot);
                }
                break;
            }
            case 3:
                producer.getCommArStatus(status);
                break;
            case 4:
                producer.readRegValues(status);
                break;
            case 5: {
                const auto first = static_cast<int32_t>(input.word());
                const int32_t second = input.byte();
                producer.setMixChange(first, second, input.byte());
                break;
            }
            case 6:
                producer.getMixChanges(static_cast<int32_t>(input.word()), records);
                break;
            case 7:
                drain(listener);
                break;
            case kThirdProcessStep:
                if (other->registered()) {
                    other->libraryUnload();
                } else {
                    other->libraryLoad();
                }
                break;
            default:
                tickValue += input.half();
                break;
        }
    }
    // The processes end as before: the producer unloads, then the third process, then the listener side
    // withdraws its records and unloads.
    processes.unloadProducer();
    other.reset();
    processes.withdrawListener();
    return 0;
}
