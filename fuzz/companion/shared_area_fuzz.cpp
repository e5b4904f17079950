// Another process of the user writes words of the exchange area and of a listener's segment between the
// calls of a producer, which calls every export; the listener side empties its segment now and then, and a
// third process loads and unloads the library. No call may fault, touch memory outside what it mapped or
// hang, whatever the words.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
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

uint32_t tickValue = 0;
uint32_t fuzzTick() {
    return tickValue;
}

// One object folder for the whole run, on the memory file system; every input's objects go with the
// last process that holds them, so each input starts with a fresh area.
CompanionSettings fuzzSettings() {
    static const std::string root = [] {
        std::string pattern = "/dev/shm/sonaux-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        static std::string removed = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removed, ignored);
        });
        return pattern;
    }();
    CompanionSettings settings;
    settings.nameSuffix = "fuzz";
    settings.objectFolder = root + "/objects";
    settings.storeRoot = root + "/store";
    return settings;
}

// Data lengths around the edges of a segment block and of a block mapping.
constexpr uint32_t kLengths[] = {0, 1, 64, 17640, 2096067, 2096068, 2500000};
constexpr int kMaxSteps = 48;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Input input(bytes, size);
    tickValue = 1000;
    const CompanionSettings settings = fuzzSettings();
    auto producer = std::make_unique<Companion>(settings, &fuzzTick);
    producer->libraryLoad();
    test::ListenerFixture listener(
        settings,
        {.flags = static_cast<uint16_t>(listenerRecord::kWantsDirection0 << 1 | listenerRecord::kLimitsApply),
         .firstLimit = 300,
         .secondLimit = 7,
         .sparseSegment = true});
    listener.addRecord({.flags = listenerRecord::kWantsDirection0});
    Companion other(settings, &fuzzTick);
    {
        HeldLock held(listener.companion().mainLock());
        listener.companion().area().setI32(area::kDemandCounters + 4, 1);
    }
    const ExchangeArea area = listener.companion().area();
    const ByteView segment = listener.segment();

    unsigned char status[statusRecord::kSize] = {};
    unsigned char result[streamResult::kSize] = {};
    unsigned char records[area::kMixRecordCount * mixRecord::kSize] = {};
    int32_t slots[4] = {kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};
    for (int step = 0; step < kMaxSteps && input.more(); ++step) {
        switch (input.byte() % 10) {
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
                const uint32_t length = kLengths[input.byte() % std::size(kLengths)];
                const uint16_t rate = input.half();
                const uint8_t align = input.byte();
                const auto message = test::waveMessage(kind, (choice & 4) != 0, length, rate, align);
                const ByteView resultView(result, sizeof result);
                int32_t& remembered = slots[(choice >> 4) % 4];
                resultView.setI32(streamResult::kStreamSlot,
                                  (choice & 8) != 0 ? static_cast<int32_t>(input.word()) : remembered);
                resultView.setU16(streamResult::kCallerValue, input.half());
                producer->mapMessage(status, result, message.data(), length != 0 ? messageData() : nullptr);
                if (kind == waveMessage::kOpen) {
                    remembered = resultView.i32(streamResult::kStreamSlot);
                }
                break;
            }
            case 3:
                producer->getCommArStatus(status);
                break;
            case 4:
                producer->readRegValues(status);
                break;
            case 5: {
                const auto first = static_cast<int32_t>(input.word());
                const int32_t second = input.byte();
                producer->setMixChange(first, second, input.byte());
                break;
            }
            case 6:
                producer->getMixChanges(static_cast<int32_t>(input.word()), records);
                break;
            case 7:
                drain(listener);
                break;
            case 8:
                if (other.registered()) {
                    other.libraryUnload();
                } else {
                    other.libraryLoad();
                }
                break;
            default:
                tickValue += input.half();
                break;
        }
    }
    producer.reset();  // unloads the library in the producer
    return 0;
}
