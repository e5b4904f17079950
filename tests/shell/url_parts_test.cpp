/*
 * Checks how parseUrl splits an address into scheme, host, port, path and query, using one table
 * of addresses with their expected parts. Each row becomes a test of its own that parses the
 * address once and compares all five parts, so a wrong split shows everything it got wrong
 * together.
 */
#include "common/url_parts.h"

#include <gtest/gtest.h>

using namespace kestal;

namespace {

struct UrlCase {
    const char* url;
    const char* scheme;
    const char* host;
    // 0 when the address names no usable port.
    int port;
    const char* path;
    const char* query;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside UrlCase; failures then
// show the address.
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << '"' << c.url << '"';
}

class ParseUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ParseUrlTest, SplitsTheAddress) {
    const UrlCase& c = GetParam();
    // Decoded as UTF-8 because one row has non-ASCII bytes in its port text.
    const UrlParts parts = parseUrl(QString::fromUtf8(c.url));
    EXPECT_EQ(parts.Scheme, QString::fromUtf8(c.scheme));
    EXPECT_EQ(parts.Host, QString::fromUtf8(c.host));
    EXPECT_EQ(parts.Port, c.port);
    EXPECT_EQ(parts.Path, QString::fromUtf8(c.path));
    EXPECT_EQ(parts.Query, QString::fromUtf8(c.query));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ParseUrlTest,
    ::testing::Values(
        UrlCase{"a://b:8080/c/d?e=1", "a", "b", 8080, "/c/d", "e=1"},
        UrlCase{"http://192.168.1.20/mpfsupload", "http", "192.168.1.20", 0, "/mpfsupload", ""},
        UrlCase{"b/c", "", "b", 0, "/c", ""}, UrlCase{"b", "", "b", 0, "/", ""},
        UrlCase{"", "", "", 0, "/", ""},
        // The colon counts only when a slash follows it.
        UrlCase{"b:8080", "", "b:8080", 0, "/", ""}, UrlCase{"b/c:80", "", "b", 0, "/c:80", ""},
        // A "?" before the first slash stays in the host; only the first "?" of the path splits.
        UrlCase{"b?q/c", "", "b?q", 0, "/c", ""}, UrlCase{"b/c?x?y", "", "b", 0, "/c", "x?y"},
        UrlCase{"b/?", "", "b", 0, "/", ""}, UrlCase{"://b/c", "", "b", 0, "/c", ""},
        UrlCase{"a://b://c/d", "a", "b", 0, "//c/d", ""},
        // Port texts: digits only, 1 to 65535; anything else names no port.
        UrlCase{"b:xyz/c", "", "b", 0, "/c", ""}, UrlCase{"b:1/", "", "b", 1, "/", ""},
        UrlCase{"b:65535/", "", "b", 65535, "/", ""}, UrlCase{"b:65536/", "", "b", 0, "/", ""},
        UrlCase{"b:99999999999999999999/", "", "b", 0, "/", ""}, UrlCase{"b:0/", "", "b", 0, "/", ""},
        UrlCase{"b:0080/", "", "b", 80, "/", ""}, UrlCase{"b:/c", "", "b", 0, "/c", ""},
        UrlCase{"b: 80/", "", "b", 0, "/", ""}, UrlCase{"b:-80/", "", "b", 0, "/", ""},
        UrlCase{"b:+80/", "", "b", 0, "/", ""}, UrlCase{"b:8e1/", "", "b", 0, "/", ""},
        UrlCase{"b:&H50/", "", "b", 0, "/", ""}, UrlCase{"b:80.5/", "", "b", 0, "/", ""},
        UrlCase{"b:\xd9\xa8\xd9\xa0/", "", "b", 0, "/", ""}));

}  // namespace
