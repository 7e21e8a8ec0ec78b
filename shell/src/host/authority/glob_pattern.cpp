/*
 * Matches a label against a pattern in one loop, remembering only the latest star to return to.
 */
#include "host/authority/glob_pattern.h"

namespace orvane {

bool glob_matches(std::string_view pattern, std::string_view text)
{
    // Greedy with one backtrack point: linear enough for labels and URLs, no recursion.
    size_t p = 0, t = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p, ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            // Lets the star take one more character: "a*bc" on "abbc" fails at the second "b",
            // then resumes there and matches.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}
