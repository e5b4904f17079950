/*
 * Checks how text and control values are packed into HID reports: each case calls a framing
 * function and compares the whole report, unused bytes included, with one built by hand.
 */
#include "link/hid_framing.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace kestal;

namespace {

HidReport report(std::initializer_list<uint8_t> bytes) {
    // Bytes not given stay 0, so a short list also demands zeros in the rest of the report.
    HidReport r = {};
    std::copy(bytes.begin(), bytes.end(), r.begin());
    return r;
}

}  // namespace

TEST(HidFraming, ReportsPerTextLength) {
    struct Case {
        QByteArray text;
        std::vector<HidReport> reports;
    };
    // The first byte is 16 times the number of characters plus 4: 1 gives 20, 3 give 52, 4 give 68
    // and 7 give 116.
    const Case cases[] = {
        {"A", {report({20, 'A'})}},
        {"1234567", {report({116, '1', '2', '3', '4', '5', '6', '7'})}},
        {"12345678",
         {report({116, '1', '2', '3', '4', '5', '6', '7'}), report({20, '8', '2', '3', '4', '5', '6', '7'})}},
        // The unused bytes of the last report keep characters 4 to 7 of the report before.
        {"ABCDEFGHIJ",
         {report({116, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}), report({52, 'H', 'I', 'J', 'D', 'E', 'F', 'G'})}},
        {"ABCDEFGHIJKLMN",
         {report({116, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}),
          report({116, 'H', 'I', 'J', 'K', 'L', 'M', 'N'})}},
        {"ABCDEFGHIJKLMNO",
         {report({116, 'A', 'B', 'C', 'D', 'E', 'F', 'G'}), report({116, 'H', 'I', 'J', 'K', 'L', 'M', 'N'}),
          report({20, 'O', 'I', 'J', 'K', 'L', 'M', 'N'})}},
        // Line ends do not start a report: two lines of 5 and 4 characters with their carriage returns.
        {"ro:12\rch:3\r",
         {report({116, 'r', 'o', ':', '1', '2', '\r', 'c'}),
          report({68, 'h', ':', '3', '\r', '2', '\r', 'c'})}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hidTextReports(c.text), c.reports) << c.text.constData();
}

TEST(HidFraming, EachTextStartsFromAZeroedBuffer) {
    // The ten characters would leave I, J and D to G behind the X if the buffer outlived the call.
    hidTextReports("ABCDEFGHIJ");
    EXPECT_EQ(hidTextReports("X").front(), report({20, 'X'}));
    EXPECT_TRUE(hidTextReports("").empty());
}

TEST(HidFraming, ControlReports) {
    EXPECT_EQ(hidControlReport(32), report({5, 32}));
    EXPECT_EQ(hidControlReport(0), report({5, 0}));
}
