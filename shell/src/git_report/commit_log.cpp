/*
 * Turns the text git prints into commit records and branch names, and commits into JSON. The log
 * text is cut into lines and then fields as views into the caller's buffer, and only the commits
 * that match the author are copied into strings. Malformed lines are dropped silently, so the
 * parsers have no error result.
 */
#include "git_report/commit_log.h"

#include "git_report/text_trim.h"

namespace orvane::git_report {

namespace {

constexpr char FIELD_SEPARATOR = '\x1f';

// Splits at "\n", dropping a "\r" before it; a last line without "\n" counts too.
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    // A final "\n" adds no empty line: "a\n" gives one line, "a\n\nb" gives three.
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Empty fields are kept, so a commit with an empty subject still has five; an empty line gives one
// empty field.
std::vector<std::string_view> split_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (true) {
        auto end = line.find(FIELD_SEPARATOR);
        fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            return fields;
        line.remove_prefix(end + 1);
    }
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    }
    return true;
}

}

std::vector<GitCommit> parse_git_log(std::string_view output, std::string_view author_email)
{
    auto wanted = trim_white_space(author_email);
    std::vector<GitCommit> commits;
    for (auto line : split_lines(output)) {
        auto fields = split_fields(line);
        // The count is tested first because fields[3] exists only in a long enough line. A subject
        // that itself holds U+001F makes six fields, so that commit is skipped.
        if (fields.size() != 5 || !equal_ignoring_ascii_case(trim_white_space(fields[3]), wanted))
            continue;
        // The branches start empty; collect_git_report fills them afterwards for the newest
        // commits.
        commits.push_back({ std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
            std::string(fields[3]), std::string(fields[4]), {} });
    }
    return commits;
}

std::vector<std::string> parse_branch_list(std::string_view output)
{
    std::vector<std::string> branches;
    for (auto line : split_lines(output)) {
        auto name = trim_white_space(line);
        if (!name.empty())
            branches.emplace_back(name);
    }
    return branches;
}

Json to_json(GitCommit const& commit)
{
    return Json {
        { "hash", commit.hash },
        { "shortHash", commit.short_hash },
        { "authorDate", commit.author_date },
        { "authorEmail", commit.author_email },
        { "subject", commit.subject },
        { "branches", commit.branches },
    };
}

}
