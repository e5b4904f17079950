#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sonaux {

enum ErrorType : int32_t {
    kNoError = 0,
    kSystemError = 1,
    kMultimediaError = 2,
    kNotAString = 3,  // only in error lines: a stored value of another type
    kNoProcessSlot = 256,
};

// The last failure of a system call in this process, in detail.
struct ErrorRecord {
    static constexpr std::size_t kDescriptionLength = 255;
    static constexpr std::size_t kFunctionNameLength = 63;
    static constexpr std::size_t kObjectNameLength = 255;
    static constexpr std::size_t kSourcePathLength = 255;

    int32_t type = kNoError;
    uint32_t value = 0;
    std::string description;
    std::string functionName;
    std::string objectName;
    std::string sourcePath;
    std::size_t sourceFileNameStart = 0;  // where the source file name starts in the path
    int32_t sourceLine = 0;

    std::string_view sourceFileName() const {
        return std::string_view(sourcePath).substr(sourceFileNameStart);
    }
};

void clearErrorRecord(ErrorRecord* record);
// The source file and line default to the caller's (the builtins are evaluated where the call is).
void recordError(ErrorRecord* record, int32_t type, uint32_t value, const char* functionName,
                 const char* objectName, const char* sourcePath = __builtin_FILE(),
                 int32_t sourceLine = __builtin_LINE());

// "Err.<type>-<value> f. <function>", at most 99 characters.
std::string formatErrorLine(std::string_view functionName, uint32_t type, uint32_t value);

// Appends `piece` to the NUL-terminated status text at `text` (78 bytes): as a new line "32: <piece>" while
// the whole stays within 64 characters, else once as the mark "32:..." while the text is at most 69 long.
void appendStatusPiece(char* text, std::string_view piece);

// The status text of the running call on this thread; error lines written outside a call are dropped.
class StatusTextTarget {
  public:
    static void begin(char* text);
    static void end();
    static bool active();
    static void append(std::string_view piece);
};

void writeErrorLine(std::string_view functionName, uint32_t type, uint32_t value);

}  // namespace sonaux
