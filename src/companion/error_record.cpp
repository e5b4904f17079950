/*
 * Fills the detailed error record and builds the short status text of a call. A writer of an error
 * line formats it and hands it to the thread's current target, which appends it to the caller's
 * fixed buffer or drops it when no target is set. The record and the status text are independent:
 * filling one does not touch the other.
 */
#include "error_record.h"

#include <cstdio>
#include <cstring>

#include "exchange_area_layout.h"
#include "platform/error_texts.h"

namespace sonaux {
namespace {

// Both limits are checked before the prefix or mark is added. The longest line ends at 64 + 5
// characters and the longest mark at 69 + 7 = 76, so with the NUL both fit the 78-byte text.
constexpr std::size_t kLineLimit = 64;
constexpr std::size_t kMarkLimit = 69;
constexpr std::string_view kLinePrefix = "\n32: ";
constexpr std::string_view kOverflowMark = "\n32:...";
constexpr std::size_t kErrorLineLength = 99;

// One target per thread, so calls running in parallel do not write into each other's text.
thread_local char* currentText = nullptr;

// The bounded scan lets the source lack a NUL within the first `length` bytes; null gives an empty
// string.
std::string cut(const char* text, std::size_t length) {
    if (text == nullptr) {
        return {};
    }
    return std::string(text, strnlen(text, length));
}

std::string describe(int32_t type, uint32_t value) {
    switch (type) {
        case kSystemError:
            return describeSystemError(value);
        case kMultimediaError:
            return describeMultimediaError(value);
        default:
            return {};
    }
}

}  // namespace

void clearErrorRecord(ErrorRecord* record) {
    if (record != nullptr) {
        *record = ErrorRecord{};
    }
}

void recordError(ErrorRecord* record, int32_t type, uint32_t value, const char* functionName,
                 const char* objectName, const char* sourcePath, int32_t sourceLine) {
    if (record == nullptr) {
        return;
    }
    // Clearing comes first, so the arguments must not point into this record's own strings. It
    // also leaves value 0 and no function name for the types skipped below.
    clearErrorRecord(record);
    record->type = type;
    if (type == kSystemError || type == kMultimediaError) {
        record->value = value;
        record->functionName = cut(functionName, ErrorRecord::kFunctionNameLength);
    }
    record->objectName = cut(objectName, ErrorRecord::kObjectNameLength);
    record->description = describe(type, record->value).substr(0, ErrorRecord::kDescriptionLength);
    record->sourcePath = cut(sourcePath, ErrorRecord::kSourcePathLength);
    record->sourceLine = sourceLine;
    // "a/b.cpp" has its slash at 1, so the name starts at 2. Without a slash, or with one at the
    // very end, the start is 0 and the whole path serves as the name.
    const std::size_t slash = record->sourcePath.rfind('/');
    record->sourceFileNameStart =
        (slash != std::string::npos && slash + 1 < record->sourcePath.size()) ? slash + 1 : 0;
}

std::string formatErrorLine(std::string_view functionName, uint32_t type, uint32_t value) {
    char line[kErrorLineLength + 1];
    std::snprintf(line, sizeof line, "Err.%u-%u f. %.*s", type, value, static_cast<int>(functionName.size()),
                  functionName.data());
    return line;
}

void appendStatusPiece(char* text, std::string_view piece) {
    // An unterminated text yields 77, which is above both limits, so nothing is written.
    const std::size_t length = strnlen(text, layout::statusRecord::kTextSize - 1);
    std::string_view addition;
    if (length + piece.size() <= kLineLimit) {
        std::memcpy(text + length, kLinePrefix.data(), kLinePrefix.size());
        std::memcpy(text + length + kLinePrefix.size(), piece.data(), piece.size());
        text[length + kLinePrefix.size() + piece.size()] = '\0';
        return;
    }
    if (length <= kMarkLimit) {
        addition = kOverflowMark;
        std::memcpy(text + length, addition.data(), addition.size());
        text[length + addition.size()] = '\0';
    }
}

// The buffer is borrowed and must outlive the matching end().
void StatusTextTarget::begin(char* text) {
    currentText = text;
    if (text != nullptr) {
        text[0] = '\0';
    }
}

void StatusTextTarget::end() {
    currentText = nullptr;
}

bool StatusTextTarget::active() {
    return currentText != nullptr;
}

void StatusTextTarget::append(std::string_view piece) {
    if (currentText != nullptr) {
        appendStatusPiece(currentText, piece);
    }
}

void writeErrorLine(std::string_view functionName, uint32_t type, uint32_t value) {
    StatusTextTarget::append(formatErrorLine(functionName, type, value));
}

}  // namespace sonaux
