/*
 * Parses version texts into three numbers and a list of pre-release identifiers, and puts such
 * versions in order. Parsing cuts the text from the right, first the build metadata, then the
 * pre-release, until three dot-separated numbers remain. The ordering relies on what parsing has
 * refused, above all leading zeros in numeric identifiers, so a pre-release list filled by other
 * means must keep the same rules.
 */
#include "update/semantic_version.h"

#include <algorithm>
#include <tuple>

namespace orvane::update {

namespace {

bool is_digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<uint64_t> number(std::string_view text)
{
    // Nineteen digits at most, since 9999999999999999999 still fits in 64 bits while some
    // twenty-digit numbers do not. "0" passes, "01" does not.
    if (!is_digits(text) || (text.size() > 1 && text[0] == '0') || text.size() > 19)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text)
        value = value * 10 + static_cast<uint64_t>(c - '0');
    return value;
}

bool is_identifier(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Empty parts are kept and an empty text gives one empty part, so "1..2" or a trailing dot reaches
// the callers' checks and is refused there.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Numeric identifiers compare as numbers and rank below alphanumeric ones.
std::strong_ordering compare_identifier(std::string const& a, std::string const& b)
{
    bool a_numeric = is_digits(a);
    bool b_numeric = is_digits(b);
    if (a_numeric && b_numeric) {
        // Without leading zeros the longer number is the larger, so "9" ranks below "10" with no
        // conversion; equal lengths compare digit by digit.
        if (a.size() != b.size())
            return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric)
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text)
{
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V'))
        text.remove_prefix(1);
    // Build metadata goes first because it may contain hyphens: in "1.2.3+a-b" the "-" must not
    // start a pre-release. It is checked for form and then dropped.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        for (auto part : split(text.substr(plus + 1), '.')) {
            if (!is_identifier(part))
                return std::nullopt;
        }
        text = text.substr(0, plus);
    }
    SemanticVersion version;
    // Only the first hyphen separates; later ones belong to the identifiers, as in "1.0.0-a-b".
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto part : split(text.substr(dash + 1), '.')) {
            // An identifier made of digits must also pass number(), which refuses "01" and
            // anything beyond nineteen digits.
            if (!is_identifier(part) || (is_digits(part) && !number(part)))
                return std::nullopt;
            version.prerelease.emplace_back(part);
        }
        text = text.substr(0, dash);
    }
    auto core = split(text, '.');
    if (core.size() != 3)
        return std::nullopt;
    auto major = number(core[0]);
    auto minor = number(core[1]);
    auto patch = number(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::strong_ordering SemanticVersion::operator<=>(SemanticVersion const& other) const
{
    if (auto order = std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch); order != 0)
        return order;
    // A release ranks above its pre-releases.
    if (prerelease.empty() || other.prerelease.empty())
        return other.prerelease.size() == prerelease.size() ? std::strong_ordering::equal
            : prerelease.empty()                             ? std::strong_ordering::greater
                                                             : std::strong_ordering::less;
    for (size_t i = 0; i < std::min(prerelease.size(), other.prerelease.size()); ++i) {
        if (auto order = compare_identifier(prerelease[i], other.prerelease[i]); order != 0)
            return order;
    }
    // With all shared identifiers equal, the longer list ranks higher: "1.0.0-alpha" comes before
    // "1.0.0-alpha.1".
    return prerelease.size() <=> other.prerelease.size();
}

}
