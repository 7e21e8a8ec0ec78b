/*
 * Feeds hand-made git output to the log and branch parsers and checks which lines survive, in what
 * order and with which fields. The log parser is given the wanted author's address and filters by
 * it; branches stay empty at this stage.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "git_report/commit_log.h"

namespace orvane::git_report {

namespace {

std::string line(std::string const& hash, std::string const& email, std::string const& subject)
{
    // Five fields with 0x1f between them: hash, short hash, date, e-mail, subject. The date is a
    // literal of its own because \x would swallow its digits as part of the escape.
    return hash + "\x1f" + hash.substr(0, 7) + "\x1f" + "2024-03-02T09:00:00+09:00\x1f" + email + "\x1f" + subject;
}

std::vector<std::string> subjects(std::vector<GitCommit> const& commits)
{
    std::vector<std::string> result;
    for (auto const& commit : commits)
        result.push_back(commit.subject);
    return result;
}

}

TEST(CommitLog, KeepsTheAuthorsWholeLinesInGitsOrder)
{
    // Lines three to six drop out: another domain, a subject whose separator makes six fields, a
    // line with four fields, and an é where the wanted address has an e. The last line ends in \r
    // without \n, and that \r stays in the subject.
    std::string output = line("a000000001", "dev@example.com", "crlf line") + "\r\n"
        + line("a000000002", " DEV@Example.com ", "other case and blanks") + "\n"
        + "\n"
        + line("a000000003", "dev@example.org", "other domain") + "\n"
        + line("a000000004", "dev@example.com", "holds \x1f a separator") + "\n"
        + "a000000005\x1f" "a000000\x1f" "date\x1f" "dev@example.com\n"
        + line("a000000006", "dév@example.com", "non-ASCII letter") + "\n"
        + line("a000000007", "dev@example.com", "  kept as printed  ") + "\r";
    // The wanted address is trimmed too, here of an ideographic space (U+3000) in front and a tab
    // behind.
    auto commits = parse_git_log(output, "\xE3\x80\x80" "Dev@Example.com\t");
    EXPECT_EQ(subjects(commits), (std::vector<std::string> { "crlf line", "other case and blanks", "  kept as printed  \r" }));
    ASSERT_EQ(commits.size(), 3u);
    EXPECT_EQ(commits[1].hash, "a000000002");
    EXPECT_EQ(commits[1].short_hash, "a000000");
    EXPECT_EQ(commits[1].author_date, "2024-03-02T09:00:00+09:00");
    EXPECT_EQ(commits[1].author_email, " DEV@Example.com ");
    EXPECT_TRUE(commits[1].branches.empty());

    // Case is ignored for ASCII letters only, so É and é differ.
    EXPECT_TRUE(parse_git_log(line("b1", "DÉV@example.com", "x"), "dév@example.com").empty());
    EXPECT_TRUE(parse_git_log("", "dev@example.com").empty());
}

TEST(CommitLog, RecordCarriesItsFieldsInTheirDeclaredOrder)
{
    GitCommit commit { "a000000001", "a000000", "2024-03-02T09:00:00+09:00", "dev@example.com", "subject", { "main" } };
    // Comparing the dumped text, not Json values, is what pins the key order.
    EXPECT_EQ(to_json(commit).dump(), R"({"hash":"a000000001","shortHash":"a000000","authorDate":"2024-03-02T09:00:00+09:00",)"
                                      R"("authorEmail":"dev@example.com","subject":"subject","branches":["main"]})");
}

TEST(CommitLog, BranchListDropsBlankLines)
{
    EXPECT_EQ(parse_branch_list("  main\n\nfeature/x \r\n  \n"), (std::vector<std::string> { "main", "feature/x" }));
    EXPECT_TRUE(parse_branch_list("").empty());
}

}
