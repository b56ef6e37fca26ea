/*
 * Checks the parsing of text into floats and the formatting of doubles through two tables of
 * cases, plus a few single values. Each table is walked by a plain function, so the same rows run
 * twice: in the locale the process already has, and again after a switch to one with a decimal
 * comma. Parsed floats are compared by their bits, formatted text as text. The locale belongs to
 * the whole process, so the test that changes it holds a guard that puts it back.
 */
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// Equal to the last bit, so that -0 and +0 differ.
::testing::AssertionResult sameFloat(float actual, float expected)
{
    if (std::bit_cast<uint32_t>(actual) == std::bit_cast<uint32_t>(expected))
        return ::testing::AssertionSuccess();
    // std::hex stays set on the stream, so the second bit pattern prints in hex too; it does not
    // change how the floats print.
    return ::testing::AssertionFailure()
        << "got " << actual << " (bits " << std::hex << std::bit_cast<uint32_t>(actual) << "), expected "
        << expected << " (bits " << std::bit_cast<uint32_t>(expected) << ")";
}

// 1 + 2^-24 lies exactly halfway between 1 and the next float up.
const std::string halfwayAboveOne = "1.000000059604644775390625";

// `head` (with one point), zeros, then `tail`: `digits` digits in all.
std::string padded(const std::string& head, size_t digits, const std::string& tail)
{
    // The point is no digit, hence the minus one: halfwayAboveOne has 26 characters and 25 digits,
    // so 100000 digits with the tail "1" take 99974 zeros. `digits` must be at least the digits of
    // head and tail together, or the unsigned subtraction wraps.
    const size_t headDigits = head.size() - 1;
    return head + std::string(digits - headDigits - tail.size(), '0') + tail;
}

// The text is an owned string because the long rows are built at run time.
struct ParseRow {
    const char* name;
    std::string text;
    float expected;
};

std::vector<ParseRow> parseRows()
{
    const float inf = std::numeric_limits<float>::infinity();
    return {
        {"plain", "2.5", 2.5f},
        {"leading spaces", "   2.5", 2.5f},
        {"leading tab and newline", "\t\n 2.5", 2.5f},
        {"leading no-break space", "\u00A0\u00A02.5", 2.5f},
        {"trailing junk ignored", "2.5x", 2.5f},
        {"letters only", "abc", 0.0f},
        {"empty", "", 0.0f},
        {"space only", "  ", 0.0f},
        {"sign and fraction only", "-.5", -0.5f},
        {"negative zero keeps its sign", "-0", -0.0f},
        {"exponent", "1e3", 1000.0f},
        {"negative exponent", "25E-1", 2.5f},
        {"exponent without digits", "1e", 1.0f},
        {"exponent sign without digits", "1e+", 1.0f},
        {"plus sign", "+3", 3.0f},
        {"point alone", ".", 0.0f},
        {"sign alone", "-", 0.0f},
        {"sign then space", "- 3", 0.0f},
        {"digits then point", "7.", 7.0f},
        {"huge exponent", "1e99", inf},
        {"very long exponent", "-1e99999999999999999999", -inf},
        {"comma is not a decimal point", "2,5", 2.0f},
        {"second point ends the number", "1.2.3", 1.2f},
        // Correct rounding needs every digit: the halfway value ties to even, one more digit
        // 100000 places on tips it up.
        {"100000 digits, exact tie", padded(halfwayAboveOne, 100000, ""), 1.0f},
        {"100000 digits, just above the tie", padded(halfwayAboveOne, 100000, "1"),
            std::nextafter(1.0f, 2.0f)},
        {"100000 integer digits", std::string(100000, '9'), inf},
    };
}

void expectParseTable()
{
    for (const auto& row : parseRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(sameFloat(platform::floatValue(row.text), row.expected));
    }
}

struct FormatRow {
    const char* name;
    const char* format;
    double value;
    const char* expected;
};

const FormatRow formatRows[] = {
    {"negative zero, %0.5f", "%0.5f", -0.0, "-0.00000"},
    {"negative zero, %.5f", "%.5f", -0.0, "-0.00000"},
    {"small negative rounding to zero, %0.5f", "%0.5f", -0.000001, "-0.00000"},
    {"small negative rounding to zero, %.5f", "%.5f", -0.000001, "-0.00000"},
    {"widened float, %0.5f", "%0.5f", static_cast<double>(2.7182817f), "2.71828"},
    {"widened float, %.5f", "%.5f", static_cast<double>(2.7182817f), "2.71828"},
    {"rounds half up at the fifth decimal", "%0.5f", static_cast<double>(0.1234568f), "0.12346"},
    {"two decimals", "f(%.2f) = ", -6.2831854820251465, "f(-6.28) = "},
};

void expectFormatTable()
{
    for (const auto& row : formatRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::format(row.format, row.value), row.expected);
    }
}

TEST(FloatValue, ReadsTheLeadingNumber) { expectParseTable(); }

TEST(FloatValue, RoundsOnceToTheNearestFloat)
{
    // Widening a float to double is exact, so this pins down the very float chosen, not one close
    // to it.
    EXPECT_EQ(static_cast<double>(platform::floatValue("2.71828")), 2.7182800769805908);
    EXPECT_EQ(static_cast<double>(platform::floatValue("0.12346")), static_cast<double>(0.12346f));
}

TEST(Format, FixedPointWithPoint) { expectFormatTable(); }

TEST(Format, LongResultIsNotCut)
{
    // 1e100 has 101 digits before the point; the point and five decimals make 107. Only the first
    // two digits are compared, as the double nearest to 1e100 is not exactly that power of ten.
    const std::string text = platform::format("%0.5f", 1e100);
    ASSERT_EQ(text.size(), 107u);
    EXPECT_EQ(text.substr(0, 2), "10");
    EXPECT_EQ(text.substr(text.size() - 6), ".00000");
}

// Restores the process's locale when the test ends, whatever happens in it.
class LocaleGuard {
public:
    // A null locale only asks for the current name. It is copied because a later setlocale call
    // may overwrite the returned text.
    LocaleGuard()
        : m_saved(std::setlocale(LC_ALL, nullptr))
    {
    }
    ~LocaleGuard() { std::setlocale(LC_ALL, m_saved.c_str()); }

private:
    std::string m_saved;
};

TEST(Strings, PointIsTheDecimalPointInACommaLocale)
{
    // Must come before the first setlocale below, so that the name saved is the original one.
    const LocaleGuard guard;
    const char* commaLocales[]
        = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "ru_RU.UTF-8"};
    const char* chosen = nullptr;
    // A failed setlocale returns null and changes nothing; the first that succeeds is already in
    // force when the loop ends.
    for (const char* name : commaLocales)
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    if (!chosen)
        GTEST_SKIP() << "no locale with a comma decimal point is installed "
                        "(e.g. localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    SCOPED_TRACE(chosen);

    // The C library itself now writes a comma: the locale is really in force.
    char shown[32];
    std::snprintf(shown, sizeof shown, "%0.5f", 2.5);
    // Fatal on purpose: with a point still in use, the tables below would pass without proving
    // anything about commas.
    ASSERT_STREQ(shown, "2,50000");

    expectParseTable();
    expectFormatTable();
}

} // namespace
