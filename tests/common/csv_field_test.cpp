/*
 * Checks how text becomes one CSV field, quoted when needed or in every case. A comma, quote mark
 * or line break calls for quotes, and a quote mark inside them is doubled. csvTextField also puts
 * an apostrophe before text whose first character could start a formula, while csvField leaves
 * such text alone, so a negative number stays one.
 */
#include "common/csv_field.h"

#include <gtest/gtest.h>

namespace kestal {
namespace {

TEST(CsvField, QuotesOnlyWhatWouldBreakTheColumnsOrEveryField) {
    struct Case {
        QString text;
        QString whenNeeded;
        QString always;
    };
    const Case cases[] = {
        {"Hall lights", "Hall lights", "\"Hall lights\""},
        {"", "", "\"\""},
        {"Caf\u00e9 (east)", "Caf\u00e9 (east)", "\"Caf\u00e9 (east)\""},
        {"Hall, east", "\"Hall, east\"", "\"Hall, east\""},
        {"The \"big\" room", "\"The \"\"big\"\" room\"", "\"The \"\"big\"\" room\""},
        {"Line\r\nTwo", "\"Line\r\nTwo\"", "\"Line\r\nTwo\""},
        {"Line\nTwo", "\"Line\nTwo\"", "\"Line\nTwo\""},
        {"\"", "\"\"\"\"", "\"\"\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(csvField(c.text, CsvQuoting::WhenNeeded), c.whenNeeded);
        EXPECT_EQ(csvField(c.text, CsvQuoting::Always), c.always);
        // None of these texts starts like a formula, so csvTextField must add nothing to what
        // csvField gives.
        EXPECT_EQ(csvTextField(c.text, CsvQuoting::WhenNeeded), c.whenNeeded);
        EXPECT_EQ(csvTextField(c.text, CsvQuoting::Always), c.always);
    }
}

TEST(CsvField, ProjectTextThatAFormulaWouldStartWithIsWrittenAsText) {
    // The added apostrophe brings quotes with it, even for +1+2, which holds nothing that needs
    // them.
    const std::pair<QString, QString> cases[] = {
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"+1+2", "\"'+1+2\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
        {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""},
        // Only the first character counts.
        {"Hall = east", "Hall = east"},
        {" =1", " =1"},
        {"'quoted", "'quoted"},
    };
    for (const auto& [text, field] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(csvTextField(text, CsvQuoting::WhenNeeded), field);
        // Plain wrapping is enough here, as the unquoted cases hold no quote mark that would need
        // doubling.
        const QString always = field.startsWith(u'"') ? field : u'"' + field + u'"';
        EXPECT_EQ(csvTextField(text, CsvQuoting::Always), always);
    }
    // A number the program writes itself keeps its sign.
    EXPECT_EQ(csvField(QStringLiteral("-5"), CsvQuoting::WhenNeeded), QStringLiteral("-5"));
}

}  // namespace
}  // namespace kestal
