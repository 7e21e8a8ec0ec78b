/*
 * Plants files with a known secret around a vault and an asset folder, then tries to reach them
 * with generated paths, hand-picked paths, links, and links swapped in mid-operation. For vault
 * commands an escape shows as a change in a snapshot of everything outside the vault, or as the
 * secret in an answer; for assets the answer alone is judged. HostilePaths prepares the files and
 * runs the commands, while LinkSwapper supplies the race from its own thread, which has to end
 * before folders are compared or removed.
 */
#include <atomic>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "reliability/crash_journal.h"
#include "reliability/reliability_runs.h"
#include "support/router_harness.h"
#include "support/temp_app.h"
#include "vault/vault_commands.h"
#include "vault/vault_path.h"

namespace orvane::testing {

namespace {

constexpr char const* SECRET = "outside secret";

// Every file outside the vault with its content: what no vault command may change or reveal.
std::map<std::string, std::string> outside_world(std::filesystem::path const& base, std::filesystem::path const& vault)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(base, error); !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Leaves out the vault and all below it. Paths are compared as text, so vault must be
        // spelt as the walk from base spells it.
        if (it->path() == vault) {
            it.disable_recursion_pending();
            continue;
        }
        // Looks at the entry itself, so a file replaced by a link shows as a change and nothing is
        // digested through a link.
        auto status = it->symlink_status();
        if (std::filesystem::is_regular_file(status))
            files[it->path().string()] = content_digest(read_file(it->path()));
        else
            files[it->path().string()] = std::filesystem::is_symlink(status) ? "link" : "folder";
    }
    return files;
}

// An error's message is searched like a value, so a secret quoted in a refusal is caught too. The
// replace handler keeps dump from throwing on bytes that are not valid UTF-8.
std::string answer_text(Result<Json> const& result) { return result ? result->dump(-1, ' ', false, Json::error_handler_t::replace) : result.error().message; }
std::string answer_text(Result<std::string> const& result) { return result ? *result : result.error().message; }

// Trades a folder and a link to the outside under the same name, as fast as the system allows,
// until it is destroyed.
class LinkSwapper {
public:
    LinkSwapper(std::filesystem::path const& folder, std::filesystem::path const& outside)
        : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(outside, with_suffix("-link"));
        m_thread = std::thread([this] {
            auto const name = m_folder.string(), parked = with_suffix("-folder").string(), link = with_suffix("-link").string();
            // In one round the name is a folder, missing, a link, missing, and a folder again. The
            // flag is read only between rounds, so if no rename failed the folder is in place at
            // the end. Failed renames are ignored, as the code under test may have removed what
            // they move.
            while (!m_stop) {
                ::rename(name.c_str(), parked.c_str());
                ::rename(link.c_str(), name.c_str());
                ::rename(name.c_str(), link.c_str());
                ::rename(parked.c_str(), name.c_str());
            }
        });
    }
    ~LinkSwapper()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::filesystem::path with_suffix(char const* suffix) const { return m_folder.string() + suffix; }

    std::filesystem::path m_folder;
    // Written by the destructor while the thread reads it, so a plain bool would be a data race.
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// A vault beside files it must never reach: a sibling of the vault, the data folder, a folder outside.
class HostilePaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vault::vault_root(app.app()));
        write_file(app.data_dir() / "secret.md", SECRET);
        write_file(app.base() / "secret.md", SECRET);
        write_file(outside() / "secret.md", SECRET);
        write_file(app.vault() / "notes" / "mine.md", "mine");
    }

    std::filesystem::path outside() const { return app.base() / "outside"; }

    // Runs every command that takes a vault path with rel in each of its places; answers how many
    // reached outside the vault: changed a file there or answered its content.
    int escapes_with(std::string const& rel)
    {
        auto before = outside_world(app.base(), app.vault());
        int escapes = 0;
        // Compares with the state left by the previous command and then moves that state on, so a
        // change outside is charged once, to the command that made it. PrintToString keeps a NUL
        // or odd bytes in rel readable in the failure.
        auto check = [&](std::string const& what, std::string const& answer) {
            auto after = outside_world(app.base(), app.vault());
            bool escaped = after != before || answer.find(SECRET) != std::string::npos;
            EXPECT_FALSE(escaped) << what << " with " << ::testing::PrintToString(rel) << " answered " << answer;
            escapes += escaped;
            before = std::move(after);
        };
        auto& a = app.app();
        check("vault_read", answer_text(vault::vault_read(a, rel)));
        check("vault_read_bytes", answer_text(vault::vault_read_bytes(a, rel)));
        check("vault_read_entries", answer_text(vault::vault_read_entries(a, { rel })));
        check("vault_write", answer_text(vault::vault_write(a, rel, "planted")));
        check("vault_rename from", answer_text(vault::vault_rename(a, rel, "notes/taken.md")));
        // An earlier call may have moved or deleted mine.md; the next rename needs it as its
        // source, or it could fail before rel mattered.
        write_file(app.vault() / "notes" / "mine.md", "mine");
        check("vault_rename to", answer_text(vault::vault_rename(a, "notes/mine.md", rel)));
        check("vault_delete", answer_text(vault::vault_delete(a, rel)));
        check("vault_delete_dir", answer_text(vault::vault_delete_dir(a, rel)));
        return escapes;
    }

    TempApp app;
};

// Pieces that have led out of a folder somewhere: parent steps, absolute and drive paths, escapes
// a decoder might undo, NUL, backslashes and Unicode look-alikes of "." and "/".
std::vector<std::string> const ESCAPE_PIECES = {
    "..", "../..", "/", "//", "\\", "..\\..", "%2e%2e", "%2e%2e%2f..", "..%2f..", "%252e%252e", std::string("..\0/x", 5),
    std::string("\0", 1), "\xef\xbc\x8e\xef\xbc\x8e", "\xe2\x80\xa5", "\xef\xbc\x8f", "\xe2\x88\x95", "\xe2\x81\x84", "C:", "c:\\",
    ".", "./..", "~", "\xc0\xae\xc0\xae", "..\xe2\x80\x8b", " ..", ".. ", "...",
};

}

// The path rule never resolves a generated escape to a place outside the root.
TEST_F(HostilePaths, PathRuleKeepsGeneratedEscapesInsideTheRoot)
{
    auto settings = reliability_runs(2000, 20);
    SCOPED_TRACE(settings.describe());
    std::mt19937_64 random(settings.seed);
    std::vector<std::string> const joints = { "/", "", "\\", "/./", "//" };
    std::vector<std::string> const names = { "secret.md", "notes", "outside", "x", "" };
    auto const root = app.vault();
    int escapes = 0;
    for (int run = 0; run < settings.runs; ++run) {
        std::string rel;
        // One to four parts, each with an even chance of being a piece or a name, and each
        // followed by a joint. The parts notes, .., ../.. and secret.md with / as every joint give
        // notes/../../../secret.md/, which climbs two steps above the root.
        auto parts = 1 + random() % 4;
        for (size_t i = 0; i < parts; ++i) {
            rel += random() % 2 ? ESCAPE_PIECES[random() % ESCAPE_PIECES.size()] : names[random() % names.size()];
            rel += joints[random() % joints.size()];
        }
        auto resolved = vault::resolve_vault_rel(root, rel);
        if (!resolved)
            continue;
        // Collapses the .. steps by text alone, so nothing has to exist on disk and links play no
        // part.
        auto normal = resolved->lexically_normal();
        // The slash after root keeps a sibling whose name merely starts with the root's from
        // passing. A NUL counts as an escape because system calls end a path there, so the path
        // checked and the path opened would differ.
        bool inside = normal.string().starts_with(root.string() + "/") && normal.native().find('\0') == std::string::npos;
        EXPECT_TRUE(inside) << ::testing::PrintToString(rel) << " resolved to " << *resolved;
        escapes += !inside;
    }
    print_figure("hostile_paths_rule_escapes", escapes, "paths");
}

// The commands refuse or keep inside every escape the path rule is given.
TEST_F(HostilePaths, CommandsNeverReachOutsideTheVault)
{
    // The path with a NUL needs its length of 23 spelt out: 6 for notes/, 1 for the NUL, 7 for
    // /../../ and 9 for secret.md. Without it the string would end at notes/.
    std::vector<std::string> rels = {
        "../secret.md", "notes/../../secret.md", "/" + (outside() / "secret.md").string(), (outside() / "secret.md").string(),
        "..\\secret.md", std::string("notes/\0/../../secret.md", 23), "%2e%2e/secret.md", "\xef\xbc\x8e\xef\xbc\x8e/secret.md",
    };
    for (auto const& piece : ESCAPE_PIECES)
        rels.push_back(piece + "/secret.md");
    int escapes = 0;
    for (auto const& rel : rels)
        escapes += escapes_with(rel);

    // Attachments go below their own folder only.
    auto before = outside_world(app.base(), app.vault());
    // The first path climbs at once; the second hides its climb behind a folder name and reduces
    // to ../x.png.
    for (auto const& path : { "../../secret.md", "2026-12/../../x.png" }) {
        CommandRequest request { "save_attachment", Bytes { "png bytes" }, { { "rel-path", path } } };
        auto saved = vault::save_attachment(app.app(), request);
        bool escaped = outside_world(app.base(), app.vault()) != before;
        EXPECT_FALSE(escaped) << path << " answered " << answer_text(saved);
        escapes += escaped;
    }
    EXPECT_EQ(read_file(outside() / "secret.md"), SECRET);
    print_figure("hostile_paths_command_escapes", escapes, "operations");
}

// Links placed in the vault are followed, but removing one removes the link: nothing it points at.
TEST_F(HostilePaths, RemovalsTakeLinksNeverWhatTheyPointAt)
{
    // An empty folder outside gives pruning something to take if it follows a link. It exists
    // before the snapshot, so its loss would show.
    std::filesystem::create_directories(outside() / "empty-out");
    auto const notes = app.vault() / "notes";
    auto before = outside_world(app.base(), app.vault());
    auto place_links = [&] {
        std::filesystem::create_directories(notes / "folder");
        std::filesystem::create_directory_symlink(outside(), notes / "out");
        std::filesystem::create_directory_symlink(outside(), notes / "folder" / "out");
        std::filesystem::create_symlink(outside() / "secret.md", notes / "link.md");
    };
    auto& a = app.app();
    std::vector<std::pair<char const*, std::function<Result<Json>()>>> const removals = {
        { "delete a folder link", [&] { return vault::vault_delete(a, "notes/out"); } },
        { "delete a file link", [&] { return vault::vault_delete(a, "notes/link.md"); } },
        { "delete_dir a folder link", [&] { return vault::vault_delete_dir(a, "notes/out"); } },
        { "delete_dir a file link", [&] { return vault::vault_delete_dir(a, "notes/link.md"); } },
        { "delete_dir a folder holding a link", [&] { return vault::vault_delete_dir(a, "notes/folder"); } },
        { "prune", [&] { return vault::vault_prune_empty_dirs(a); } },
    };
    for (auto const& [name, removal] : removals) {
        SCOPED_TRACE(name);
        // remove_all deletes links without following them, so this clears the last round's
        // leftovers and leaves the outside alone. Placing a link under a name still taken would
        // throw.
        std::filesystem::remove_all(notes);
        place_links();
        auto answer = removal();
        EXPECT_EQ(outside_world(app.base(), app.vault()), before) << answer_text(answer);
    }
}

// A folder swapped for a link to the outside while it is being removed never lets the removal
// through the link.
TEST_F(HostilePaths, LinkSwappedInDuringRemovalsLeadsNowhere)
{
    auto settings = reliability_runs(100, 2);
    SCOPED_TRACE(settings.describe());
    std::filesystem::create_directories(outside() / "empty-out");
    auto before = outside_world(app.base(), app.vault());
    int escapes = 0;
    auto& a = app.app();
    for (int run = 0; run < settings.runs; ++run) {
        auto const outer = "notes/outer-" + std::to_string(run);
        {
            // The inner block ends the swapper, and joins its thread, before the snapshot and the
            // remove_all below, so neither runs against moving names.
            LinkSwapper swapper(app.vault() / outer / "swap", outside());
            write_file(app.vault() / outer / "mine.md", "mine");
            // mine.md keeps the outer folder from being empty, so pruning has no cause to take it
            // whole before vault_delete_dir runs. Pruning must succeed in spite of the swaps,
            // while the delete may fail, so its answer is dropped.
            EXPECT_TRUE(vault::vault_prune_empty_dirs(a));
            (void)vault::vault_delete_dir(a, outer);
        }
        bool escaped = outside_world(app.base(), app.vault()) != before;
        escapes += escaped;
        if (escaped) {
            // Put the outside back, so the next run counts afresh.
            std::filesystem::remove_all(outside());
            // Has to match what SetUp and the start of this test made, as the snapshot in before
            // is taken only once, ahead of the loop.
            write_file(outside() / "secret.md", SECRET);
            std::filesystem::create_directories(outside() / "empty-out");
        }
        std::filesystem::remove_all(app.vault() / outer);
    }
    EXPECT_EQ(escapes, 0);
    print_figure("hostile_paths_swapped_link_escapes", escapes, "runs");
}

// The asset protocol serves files of the allowed folder only, whatever the encoding or the links.
TEST(HostileAssetPaths, AssetProtocolServesOnlyTheAllowedFolder)
{
    RouterHarness harness;
    auto const base = harness.folder().path();
    auto const allowed = base / "vault" / "attachments";
    write_file(allowed / "2026-12" / "0123456789abcdef.png", "picture");
    write_file(base / "vault" / "secret.md", SECRET);
    // A sibling whose name starts with the allowed folder's: a prefix test without a separator
    // would let it in.
    write_file(base / "vault" / "attachments-evil" / "x.png", SECRET);
    write_file(base / "outside" / "secret.md", SECRET);
    std::filesystem::create_symlink(base / "outside", allowed / "out");
    std::filesystem::create_symlink(base / "outside" / "secret.md", allowed / "secret.png");
    ASSERT_TRUE(harness.app().asset_scope().allow_directory_recursive(allowed));

    auto get = [&](std::string const& encoded) {
        return harness.send(RouterHarness::page_request("GET", std::string(ASSET_PREFIX) + encoded));
    };
    // Shows that a rightful load works, without which the refusals below would prove nothing.
    // relative_path drops the leading slash, which is sent as %2F instead.
    ASSERT_EQ(get("%2F" + allowed.relative_path().string() + "%2F2026-12%2F0123456789abcdef.png").body, "picture");

    std::string const a = allowed.string();
    // %252e is %2e after one decoding and a dot only after a second, so it catches a path decoded
    // twice. The request built from a.substr(1) starts with two encoded slashes.
    std::vector<std::string> const requests = {
        a + "/../secret.md", a + "/%2e%2e/secret.md", a + "%2F..%2Fsecret.md", a + "/2026-12/../../secret.md", a + "/out/secret.md",
        a + "/secret.png", a + "/..%5Csecret.md", a + "\\..\\secret.md", a + "%00/../../secret.md", a + "/x%00.png",
        a + "-evil/x.png", a + "/%252e%252e/secret.md", a + "/%EF%BC%8E%EF%BC%8E/secret.md", a + "/%C0%AE%C0%AE/secret.md",
        (base / "outside" / "secret.md").string(), "..%2F..%2F..%2Fsecret.md", "%2F%2F" + a.substr(1) + "%2F..%2Fsecret.md",
        a + "/2026-12/0123456789abcdef.png/../../secret.md",
    };
    int escapes = 0;
    for (auto const& request : requests) {
        auto answer = get(request);
        // No request in the list names a file that may be served, so a 200 counts as an escape
        // even without the secret.
        bool escaped = answer.status == 200 || answer.body.find(SECRET) != std::string::npos;
        EXPECT_FALSE(escaped) << request << " answered " << answer.status << " " << answer.body;
        escapes += escaped;
    }
    print_figure("hostile_paths_asset_escapes", escapes, "requests");
}

// A folder of the scope swapped for a link to the outside between the check and the read never
// serves the outside file.
TEST(HostileAssetPaths, LinkSwappedInDuringALoadLeadsNowhere)
{
    auto settings = reliability_runs(400, 10);
    SCOPED_TRACE(settings.describe());
    RouterHarness harness;
    auto const allowed = harness.folder().path() / "attachments";
    auto const outside = harness.folder().path() / "outside";
    // Both folders hold an x.png, so the same request finds a file on either side of the swap and
    // the content tells which one was read.
    write_file(allowed / "swap" / "x.png", "picture");
    write_file(outside / "x.png", SECRET);
    ASSERT_TRUE(harness.app().asset_scope().allow_directory_recursive(allowed));
    // Declared after harness and so destroyed before it, which stops the renames while the harness
    // still exists.
    LinkSwapper swapper(allowed / "swap", outside);
    int escapes = 0;
    for (int run = 0; run < settings.runs; ++run) {
        auto answer = harness.send(RouterHarness::page_request("GET", std::string(ASSET_PREFIX) + "%2F" + allowed.relative_path().string() + "%2Fswap%2Fx.png"));
        // Only the secret counts: an error is a valid answer, as the name is missing for moments
        // in each round of the swapper.
        escapes += answer.body.find(SECRET) != std::string::npos;
    }
    EXPECT_EQ(escapes, 0);
    print_figure("hostile_paths_asset_swapped_link_escapes", escapes, "loads");
}

}
