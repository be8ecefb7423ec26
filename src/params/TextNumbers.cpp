/*
 * Lenient readers skip leading C white space, take an optional sign themselves, and stop at the
 * first character that does not fit. Strict readers trim both ends and refuse unless the whole
 * remaining text is consumed. LeadingDecimal and ExactDecimal share one parse, and the strict one
 * first checks the characters it allows.
 */
#include "params/TextNumbers.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace zx {

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view SkipLeadingSpace(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view Trimmed(std::string_view text) {
    text = SkipLeadingSpace(text);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::int32_t LeadingInteger(std::string_view text) {
    text = SkipLeadingSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) break;
        value = value * 10 + (c - '0');
        // Stopping once past INT32_MAX + 1 keeps value far from 64-bit overflow. 2147483648 is
        // still kept, so "-2147483648" gives INT32_MIN exactly, while "99999999999" stops at
        // 9999999999 and saturates.
        if (value > static_cast<std::int64_t>(INT32_MAX) + 1) break;  // saturated either way
    }
    if (negative)
        return value > static_cast<std::int64_t>(INT32_MAX) ? INT32_MIN : static_cast<std::int32_t>(-value);
    return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

double LeadingDecimal(std::string_view text) {
    text = SkipLeadingSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0.0;
    // The sign was removed first, and from_chars reads the rest in general format, so "1e3" gives
    // 1000 and "0.5x" stops at the x.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value beyond double's range also gives 0 here.
    if (error != std::errc() || end == text.data()) return 0.0;
    return negative ? -value : value;
}

std::optional<std::int32_t> ExactInteger(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // from_chars takes a leading '-' but not '+', so '+' is dropped by hand. An empty text or a
    // bare sign is refused.
    if (text.empty() || (text.front() == '-' && text.size() == 1)) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> ExactUnsigned(std::string_view text, std::uint32_t max) {
    text = Trimmed(text);
    // Requiring a leading digit refuses "+5" and "-5". Values beyond 32 bits and values above max
    // both give nothing.
    if (text.empty() || !IsDigit(text.front())) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
    return value;
}

std::optional<double> ExactDecimal(std::string_view text) {
    text = Trimmed(text);
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    bool seenDigit = false;
    bool seenPoint = false;
    // Only digits and a single point may follow the sign, so "1e3", "inf", "nan" and "1.2.3" are
    // refused here, while ".5" and "5." pass.
    for (char c : digits) {
        if (IsDigit(c)) {
            seenDigit = true;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) return std::nullopt;
    // LeadingDecimal reads the trimmed text with its sign, and since the scan admitted nothing
    // else, it reads all of it.
    const double value = LeadingDecimal(text);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace zx
