/*
 * Runs the vault commands against storage that refuses them and checks that each answer matches
 * what is on disk. The first test repeats random writes, attachment saves and renames on a
 * SmallDisk with little room left; the second runs a table of commands against folders and files
 * whose permission bits deny them. Both record the vault's state beforehand, compare it after a
 * failure, and print how many answers claimed a success that did not happen.
 */
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include "reliability/crash_journal.h"
#include "reliability/small_disk.h"
#include "reliability/reliability_runs.h"
#include "support/temp_app.h"
#include "vault/vault_commands.h"

namespace orvane::testing {

namespace {

// Every ".part" file below the folder, links not followed.
std::vector<std::string> part_files(std::filesystem::path const& folder)
{
    std::vector<std::string> parts;
    for (auto const& rel : tree_of(folder)) {
        if (rel.ends_with(".part"))
            parts.push_back(rel);
    }
    return parts;
}

bool starts_with_any(std::string const& text, std::vector<std::string> const& prefixes)
{
    for (auto const& prefix : prefixes) {
        if (text.starts_with(prefix))
            return true;
    }
    return false;
}

std::string random_content(std::mt19937_64& random, size_t largest)
{
    // Gives 0 to largest - 1 bytes, so the text may be empty and largest must not be 0.
    std::string text(random() % largest, 'a');
    for (auto& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

// Takes this thread's file-system identity to an ordinary user, so permission bits deny even when
// the tests run as root; the capabilities that bypass them return with the identity.
class UnprivilegedFiles {
public:
    // setfsuid returns the previous identity whether or not it succeeds, and that value is what
    // the destructor puts back.
    UnprivilegedFiles() { m_previous = static_cast<uid_t>(::setfsuid(65534)); }
    ~UnprivilegedFiles() { ::setfsuid(m_previous); }

private:
    uid_t m_previous;
};

}

// On a full disk every save either lands whole or answers its error text, leaving the previous
// file as it was and no part file behind.
TEST(StorageFailures, FullDiskNeverLosesAFileOrAnswersASilentSuccess)
{
    auto settings = reliability_runs(40);
    SCOPED_TRACE(settings.describe());
    TempFolder base;
    // Mounted before App exists, since a mount hides whatever the folder already held. Destruction
    // runs the other way: App goes first, then the disk, then the folder under it.
    SmallDisk disk(base / "data");
    std::cout << "disk full simulated with " << (disk.is_tmpfs() ? "a 2 MiB tmpfs" : "RLIMIT_FSIZE") << std::endl;
    App app(base.app_paths());
    ASSERT_TRUE(vault::vault_root(app));
    auto const vault = base.app_paths().data_dir / "vault";
    std::vector<std::string> const names = { "notes/오래된 노트.md", "notes/plain.md", "notes/새 폴더/깊은 노트.md" };
    std::vector<std::string> const error_texts = { "파일 생성 실패: ", "파일 쓰기 실패: ", "파일 저장 실패: ", "폴더 생성 실패: ", "이동 실패(" };

    std::mt19937_64 random(settings.seed);
    int silent_successes = 0;
    int failures = 0;
    for (int run = 0; run < settings.runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Room comes back before the baseline is written, because these three saves have to
        // succeed.
        disk.make_room();
        std::map<std::string, std::string> before;
        for (auto const& name : names) {
            // The suffix keeps the old content from being empty, so a file cut down to nothing
            // cannot pass for an untouched one.
            before[name] = random_content(random, 64 * 1024) + "old";
            ASSERT_TRUE(vault::vault_write(app, name, before[name]));
        }
        // Leaves 0 to 262143 bytes, while new content runs up to 1048575 bytes, so a run can fit
        // or fail depending on the draw.
        disk.leave_free(random() % (256 * 1024));

        auto const& rel = names[random() % names.size()];
        auto content = random_content(random, 1024 * 1024);
        std::string outcome;
        auto op = random() % 3;
        bool ok = false;
        std::string expected_rel = rel;
        std::string expected_content = content;
        if (op == 0) {
            auto written = vault::vault_write(app, rel, content);
            ok = bool(written);
            outcome = ok ? "" : written.error().message;
        } else if (op == 1) {
            // Sixteen copies of one hex digit: run 18 gives index 2 and so "2222222222222222". The
            // names come round again after 16 runs.
            auto path = "2026-12/" + std::string(16, "0123456789abcdef"[run % 16]) + ".png";
            expected_rel = "attachments/" + path;
            // random_content may return nothing, and this byte keeps the attachment from being
            // empty.
            content += "x";
            expected_content = content;
            CommandRequest request { "save_attachment", Bytes { content }, { { "rel-path", path } } };
            auto saved = vault::save_attachment(app, request);
            ok = bool(saved);
            outcome = ok ? "" : saved.error().message;
        } else {
            // The run number makes the target folder new each time, so the move also needs a
            // folder that is not there yet.
            expected_rel = "notes/옮긴 폴더 " + std::to_string(run) + "/moved.md";
            expected_content = before[rel];
            auto moved = vault::vault_rename(app, rel, expected_rel);
            ok = bool(moved);
            outcome = ok ? "" : moved.error().message;
        }
        if (ok) {
            // A success counts only if the file at its expected place holds the expected bytes.
            if (read_file(vault / expected_rel) != expected_content) {
                ADD_FAILURE() << "answered success for " << expected_rel << " without its content";
                ++silent_successes;
            }
        } else {
            ++failures;
            EXPECT_TRUE(starts_with_any(outcome, error_texts)) << outcome;
            // Checks all three notes, not just the one the command touched, as a failed save must
            // not harm its neighbours either.
            for (auto const& [name, old] : before)
                EXPECT_EQ(content_digest(read_file(vault / name)), content_digest(old)) << name;
        }
        EXPECT_EQ(part_files(vault), std::vector<std::string> {});
        disk.make_room();
        // Clears the name for a later run that draws the same digit. After a failed save there is
        // nothing to remove, and remove then simply returns false.
        if (op == 1)
            std::filesystem::remove(vault / expected_rel);
        // Moves the note back so that the next run finds it under its usual name.
        if (op == 2 && ok) {
            ASSERT_TRUE(vault::vault_rename(app, expected_rel, rel));
        }
    }
    // Without one failure the checks above would have proved nothing about a full disk.
    EXPECT_GT(failures, 0) << "the disk never filled";
    print_figure("storage_failures_silent_successes", silent_successes, "answers");
}

// Folders the program may not write answer each command's error text and keep what was there.
TEST(StorageFailures, DeniedFoldersAnswerTheirErrorAndKeepTheFiles)
{
    TempApp app;
    ASSERT_TRUE(vault::vault_root(app.app()));
    auto const vault = app.vault();
    auto const locked = vault / "notes" / "locked";
    write_file(locked / "old.md", "old");
    write_file(vault / "notes" / "free" / "keep.md", "keep");
    write_file(vault / "notes" / "unreadable.md", "hidden");
    std::filesystem::permissions(vault / "notes" / "unreadable.md", std::filesystem::perms::none);
    std::filesystem::create_directories(vault / "attachments" / "2026-12");
    std::filesystem::permissions(vault / "attachments" / "2026-12", std::filesystem::perms(0555));
    std::filesystem::permissions(locked / "old.md", std::filesystem::perms(0444));
    // The folder's write bit governs creating, renaming and deleting its entries; the 0444 on
    // old.md governs only opening that file for writing. Locked last, once its contents are in
    // place.
    std::filesystem::permissions(locked, std::filesystem::perms(0555));
    auto const tree_before = tree_of(vault);

    struct Case {
        char const* what;
        std::function<Result<Json>()> run;
        char const* error_prefix;
    };
    auto& a = app.app();
    CommandRequest attachment { "save_attachment", Bytes { "png" }, { { "rel-path", "2026-12/0123456789abcdef.png" } } };
    Case const cases[] = {
        { "write over a read-only file", [&] { return vault::vault_write(a, "notes/locked/old.md", "new"); }, "파일 생성 실패: " },
        { "write a new file", [&] { return vault::vault_write(a, "notes/locked/new.md", "new"); }, "파일 생성 실패: " },
        { "write into a new folder", [&] { return vault::vault_write(a, "notes/locked/sub/new.md", "new"); }, "폴더 생성 실패: " },
        { "rename out", [&] { return vault::vault_rename(a, "notes/locked/old.md", "notes/free/old.md"); }, "이동 실패(notes/locked/old.md → notes/free/old.md): " },
        { "rename in", [&] { return vault::vault_rename(a, "notes/free/keep.md", "notes/locked/keep.md"); }, "이동 실패(notes/free/keep.md → notes/locked/keep.md): " },
        { "delete", [&] { return vault::vault_delete(a, "notes/locked/old.md"); }, "파일 삭제 실패(notes/locked/old.md): " },
        { "delete the folder", [&] { return vault::vault_delete_dir(a, "notes/locked"); }, "폴더 삭제 실패(notes/locked): " },
        { "read an unreadable file", [&] { return vault::vault_read(a, "notes/unreadable.md"); }, "파일 읽기 실패(notes/unreadable.md): " },
        { "save an attachment", [&] { return vault::save_attachment(a, attachment); }, "파일 생성 실패: " },
    };
    int silent_successes = 0;
    {
        // Lives only for this block, so the checks and the permission change below run under the
        // original identity.
        UnprivilegedFiles unprivileged;
        for (auto const& c : cases) {
            SCOPED_TRACE(c.what);
            auto answer = c.run();
            silent_successes += bool(answer);
            ASSERT_FALSE(answer) << answer->dump();
            EXPECT_TRUE(answer.error().message.starts_with(c.error_prefix)) << answer.error().message;
        }
    }
    EXPECT_EQ(tree_of(vault), tree_before);
    EXPECT_EQ(read_file(locked / "old.md"), "old");
    EXPECT_EQ(read_file(vault / "notes" / "free" / "keep.md"), "keep");
    // Without the write bit an ordinary user could not delete old.md, and the folder could not be
    // cleared away. The empty attachments/2026-12 can stay read-only, as removing it needs write
    // access to its parent only.
    std::filesystem::permissions(locked, std::filesystem::perms(0755));
    print_figure("denied_access_silent_successes", silent_successes, "answers");
}

}
