#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::update {

// A semantic version; build metadata is kept out of comparisons, as the versioning rules say.
struct SemanticVersion {
    uint64_t major { 0 };
    uint64_t minor { 0 };
    uint64_t patch { 0 };
    std::vector<std::string> prerelease;

    // "1.2.3", "1.2.3-beta.2+build.5"; a leading "v" is allowed, as release tags often carry one.
    static std::optional<SemanticVersion> parse(std::string_view text);

    std::strong_ordering operator<=>(SemanticVersion const& other) const;
    bool operator==(SemanticVersion const& other) const { return (*this <=> other) == 0; }
};

}
