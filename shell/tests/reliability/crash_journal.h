#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::testing {

// What the crash writer is about to do and whether it finished, one line each, so the test knows
// which files may hold the old or the new content after a kill.
//   "W\t<rel>\t<digest>"  a note write          "A\t<rel>\t<digest>"  an attachment save
//   "R\t<from>\t<to>"     a rename              then "ok" or "failed\t<message>"
struct JournalStep {
    char kind { 0 };
    std::string first;
    std::string second; // the digest, or the rename's target
    enum class End { Running, Done, Failed } end { End::Running };
    std::string failure;
};

// FNV-1a of the bytes with their length: enough to tell two contents apart in a test.
inline std::string content_digest(std::string_view bytes)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(hash), bytes.size());
    return text;
}

// The steps whose lines are complete, from offset on; offset moves past what was read.
inline std::vector<JournalStep> read_journal(std::string const& file, size_t& offset)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<JournalStep> steps;
    auto field = [](std::string_view& line) {
        auto tab = line.find('\t');
        auto value = std::string(line.substr(0, tab));
        line = tab == std::string_view::npos ? std::string_view {} : line.substr(tab + 1);
        return value;
    };
    for (;;) {
        auto end = text.find('\n', offset);
        if (end == std::string::npos)
            break;
        std::string_view line(text.data() + offset, end - offset);
        offset = end + 1;
        auto kind = field(line);
        if (kind == "ok" || kind == "failed") {
            if (!steps.empty()) {
                steps.back().end = kind == "ok" ? JournalStep::End::Done : JournalStep::End::Failed;
                steps.back().failure = std::string(line);
            }
            continue;
        }
        JournalStep step;
        step.kind = kind.empty() ? '?' : kind[0];
        step.first = field(line);
        step.second = field(line);
        steps.push_back(std::move(step));
    }
    return steps;
}

}
