// The per-user value store file: any bytes parse without fault, and strings convert or are refused.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/value_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const sonaux::StoredValue& value : sonaux::parseStoredValues(text)) {
        std::u16string wide;
        sonaux::utf8ToUtf16(value.text, wide);
    }
    return 0;
}
