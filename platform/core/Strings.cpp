/*
 * Reads a float from the start of a text and builds strings from printf formats. Both go through
 * the one "C" locale kept by cLocale, so the decimal separator is a point whatever locale the
 * program has set.
 */
#include "platform/Strings.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace platform {
namespace {

locale_t cLocale()
{
    // Created on first use and kept for the life of the program, so callers must not free it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the white space (ASCII and the Unicode space separators, in UTF-8) at `pos`, or 0.
size_t whiteSpaceAt(std::string_view s, size_t pos)
{
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    auto byte = [&](size_t i) -> unsigned {
        // Past the end this gives 0, which matches no sequence below, so a space cut short is not
        // taken for one.
        return pos + i < s.size() ? static_cast<unsigned char>(s[pos + i]) : 0u;
    };
    if (c == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) // NEL, no-break space
        return 2;
    if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) // Ogham space mark
        return 3;
    if (c == 0xE2 && byte(1) == 0x80) {
        const unsigned third = byte(2);
        if ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF)
            return 3;
    }
    if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) // medium mathematical space
        return 3;
    if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) // ideographic space
        return 3;
    return 0;
}

} // namespace

// Finds the longest leading number by hand and converts only that: " 1.5e3abc" gives 1500, and
// text without a leading number gives 0.
float floatValue(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t skip = whiteSpaceAt(text, pos);
        if (skip == 0)
            break;
        pos += skip;
    }

    const size_t start = pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    size_t digits = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
        ++digits;
    }
    if (pos < text.size() && text[pos] == '.') {
        size_t fraction = pos + 1;
        size_t fractionDigits = 0;
        while (fraction < text.size() && isDigit(text[fraction])) {
            ++fraction;
            ++fractionDigits;
        }
        // One digit on either side of the point is enough: "5." and ".5" are numbers, "." is not.
        if (digits + fractionDigits > 0) {
            pos = fraction;
            digits += fractionDigits;
        }
    }
    if (digits == 0)
        return 0.0f;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        // Without a digit after it, the 'e' is not part of the number: "2em" reads as 2.
        if (exponent < text.size() && isDigit(text[exponent])) {
            while (exponent < text.size() && isDigit(text[exponent]))
                ++exponent;
            pos = exponent;
        }
    }

    // strtof_l rounds the decimal number correctly to the nearest float in one step.
    const std::string number(text.substr(start, pos - start));
    return strtof_l(number.c_str(), nullptr, cLocale());
}

std::string format(const char* fmt, ...)
{
    // uselocale changes the calling thread only; the previous locale is put back before returning.
    const locale_t previous = uselocale(cLocale());
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(copy, args);
    char small[128];
    const int length = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string result;
    if (length < 0) {
        result.clear();
    } else if (static_cast<size_t>(length) < sizeof small) {
        result.assign(small, static_cast<size_t>(length));
    } else {
        result.resize(static_cast<size_t>(length));
        std::vsnprintf(result.data(), result.size() + 1, fmt, copy);
    }
    va_end(copy);
    uselocale(previous);
    return result;
}

} // namespace platform
