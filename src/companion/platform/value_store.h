#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonaux {

// A small per-user store of named values, one file per key, in place of a registry key. A key path such as
// "Software\Orvanta\Wavory" is the file "<root>/Software/Orvanta/Wavory.values". Each line holds one value:
//   "Name"="text"        a string value (\\ and \" escape a backslash and a quote; UTF-8)
//   "Name"=dword:1       any other form is a value of another type
// Blank lines and lines starting with ';', '#' or '[' are ignored, and so is any line that is not well
// formed.
struct StoredValue {
    std::string name;
    bool isString = false;
    std::string text;
};

std::vector<StoredValue> parseStoredValues(std::string_view fileText);

// UTF-8 to UTF-16; false on malformed input.
bool utf8ToUtf16(std::string_view text, std::u16string& out);

class ValueStoreKey {
  public:
    // The error numbers a caller sees: errno values, and this one when a value is longer than the buffer.
    static constexpr int kMoreData = 234;

    // Opens `keyPath` under `root` for reading; 0 or an errno value (ENOENT when the key does not exist).
    int open(const std::string& root, std::string_view keyPath);

    // Reads a string value into a buffer of `bufferBytes` bytes of 16-bit characters with its terminating
    // NUL. Returns 0, ENOENT (no such value) or kMoreData; `notString` tells a value of another type.
    int readString(std::string_view name, std::size_t bufferBytes, std::u16string& out,
                   bool& notString) const;

  private:
    std::vector<StoredValue> values_;
};

}  // namespace sonaux
