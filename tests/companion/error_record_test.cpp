/*
 * Checks the texts reported on failure: short status lines gathered in a 78-byte buffer, and an
 * error record with names, a description and a source position. Status pieces are appended to what
 * the buffer already holds, while an error line needs a target set by StatusTextTarget::begin and
 * not yet ended. One record is filled several times, so the tests also see earlier fields
 * replaced.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "error_record.h"
#include "platform/error_texts.h"

namespace sonaux {
namespace {

// Runs the pieces through one buffer in order, so a later piece meets the length and mark left by
// earlier ones. The start text is copied without a length check and must stay within 77
// characters.
std::string appendAll(std::string start, std::initializer_list<std::string> pieces) {
    char text[78] = {};
    std::strcpy(text, start.c_str());
    for (const auto& piece : pieces) {
        appendStatusPiece(text, piece);
    }
    return text;
}

TEST(SonauxStatusText, LinesFitUpTo64CharactersThenOneMark) {
    const std::string line26(26, 'x');
    struct Case {
        std::string start;
        std::initializer_list<std::string> pieces;
        std::string expected;
    };
    const std::string text69(69, 'a');
    // A piece fits while the present length plus its own is at most 64: 60 + 4 gives a line, 60 +
    // 5 the mark. Two 26-character pieces with their five-character lead-ins make 62, and the mark
    // adds 7 to reach 69. From 70 on nothing is added, so a marked text of 76 gets no second mark.
    const Case cases[] = {
        {"", {"ErrInit"}, "\n32: ErrInit"},
        {"", {line26, line26, line26}, "\n32: " + line26 + "\n32: " + line26 + "\n32:..."},
        {text69, {"more"}, text69 + "\n32:..."},
        {text69, {"more", "again"}, text69 + "\n32:..."},
        {std::string(70, 'a'), {"x"}, std::string(70, 'a')},
        {"", {std::string(65, 'f')}, "\n32:..."},
        {std::string(60, 'a'), {"abcd"}, std::string(60, 'a') + "\n32: abcd"},
        {std::string(60, 'a'), {"abcde"}, std::string(60, 'a') + "\n32:..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(appendAll(c.start, c.pieces), c.expected);
    }
    EXPECT_EQ(appendAll("", {line26, line26, line26}).size(), 69u);
    EXPECT_EQ(appendAll(text69, {"more"}).size(), 76u);
}

TEST(SonauxStatusText, ErrorLinesGoOnlyToTheRunningCall) {
    char text[78] = "stale";
    writeErrorLine("CreateFileMapping", 1, 2);  // no call: dropped
    StatusTextTarget::begin(text);
    writeErrorLine("RegOpenKeyEx(M)", 1, 2);
    StatusTextTarget::end();
    writeErrorLine("RegQueryValueEx", 1, 234);
    EXPECT_STREQ(text, "\n32: Err.1-2 f. RegOpenKeyEx(M)");
}

TEST(SonauxErrorRecord, ErrorLineFormat) {
    EXPECT_EQ(formatErrorLine("RegQueryValueEx", 3, 0), "Err.3-0 f. RegQueryValueEx");
    EXPECT_EQ(formatErrorLine("MapViewOfFile", 1, 4294967295u), "Err.1-4294967295 f. MapViewOfFile");
    EXPECT_EQ(formatErrorLine(std::string(200, 'n'), 1, 2).size(), 99u);
}

TEST(SonauxErrorRecord, RecordKeepsDetailsAndDescribesTheCode) {
    ErrorRecord record;
    recordError(&record, kSystemError, 2, "CreateFileMapping", "the name", "/src/companion/area.cpp", 17);
    EXPECT_EQ(record.type, kSystemError);
    EXPECT_EQ(record.value, 2u);
    EXPECT_EQ(record.functionName, "CreateFileMapping");
    EXPECT_EQ(record.objectName, "the name");
    EXPECT_EQ(record.description, "No such file or directory");
    EXPECT_EQ(record.sourceFileName(), "area.cpp");
    EXPECT_EQ(record.sourceLine, 17);

    // For this type the value 7 and the function name are not kept, and the description stays
    // empty.
    recordError(&record, kNoProcessSlot, 7, "ignored", nullptr, "plainname", 3);
    EXPECT_EQ(record.type, kNoProcessSlot);
    EXPECT_EQ(record.value, 0u);
    EXPECT_EQ(record.functionName, "");
    EXPECT_EQ(record.description, "");
    EXPECT_EQ(record.sourceFileName(), "plainname");

    // Long names are cut to 63 and 255 characters. A path ending in a slash has no file part and
    // is returned whole.
    recordError(&record, kSystemError, 1, std::string(100, 'f').c_str(), std::string(300, 'o').c_str(),
                "dir/", 1);
    EXPECT_EQ(record.functionName.size(), 63u);
    EXPECT_EQ(record.objectName.size(), 255u);
    EXPECT_EQ(record.sourceFileName(), "dir/");

    recordError(nullptr, kSystemError, 1, "nothing", nullptr, "x", 1);  // no record: nothing happens
    clearErrorRecord(&record);
    EXPECT_EQ(record.type, kNoError);
    EXPECT_EQ(record.objectName, "");
}

TEST(SonauxErrorRecord, RecordsTheCallersFileAndLine) {
    ErrorRecord record;
    // The call must stay directly below this line: recordError takes its caller's position, and
    // the expected number is this line plus one.
    const int line = __LINE__ + 1;
    recordError(&record, kSystemError, 2, "CreateMutex", nullptr);
    EXPECT_EQ(record.sourceFileName(), "error_record_test.cpp");
    EXPECT_EQ(record.sourceLine, line);
}

TEST(SonauxErrorRecord, DescriptionsWithoutSystemText) {
    EXPECT_EQ(describeSystemError(0x20000123), "Err.0x20000123");
    EXPECT_EQ(describeSystemError(0xDEADBEEF), "Err.0xDEADBEEF");
    EXPECT_EQ(describeMultimediaError(165), "JOYERR_PARMS");
    EXPECT_EQ(describeMultimediaError(166), "JOYERR_NOCANDO");
    EXPECT_EQ(describeMultimediaError(167), "JOYERR_UNPLUGGED");
    // A code without a known text is shown as eight hex digits, padded with zeros: 500 is 0x1F4.
    EXPECT_EQ(describeMultimediaError(500), "MmErr.0x000001F4");
    EXPECT_FALSE(describeMultimediaError(32).empty());
    ErrorRecord record;
    recordError(&record, kMultimediaError, 166, "waveOutOpen", nullptr, "x", 1);
    EXPECT_EQ(record.description, "JOYERR_NOCANDO");
}

}  // namespace
}  // namespace sonaux
