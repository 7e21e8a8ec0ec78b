/*
 * Tests the way from a file change to the "vault-changed" event: the debouncer's timing with
 * made-up clock values, the filter that turns raw paths into sorted relative ones, and
 * VaultWatcher on a real temporary vault. The fixture subscribes to the event hub and gathers
 * batches under a mutex, while the test bodies change files and poll until a path appears. What
 * must not be reported is checked only after a report that had to come has arrived.
 */
#include <algorithm>
#include <mutex>

#include <gtest/gtest.h>

#include "vault/change_debouncer.h"
#include "support/eventually.h"
#include "support/temp_app.h"
#include "vault/vault_commands.h"
#include "vault/vault_root.h"
#include "vault/vault_watcher.h"

namespace orvane::vault {
namespace {

using namespace std::chrono_literals;
using orvane::testing::eventually;
using orvane::testing::TempApp;
using orvane::testing::write_file;

TEST(ChangeDebouncer, ReportsAPathOnceAfterItWasQuietForTheDebounce)
{
    ChangeDebouncer debouncer(500ms, 125ms);
    ChangeDebouncer::Clock::time_point const start {};
    // No pending path means no check time; the same holds again at the end, once both paths were
    // taken.
    EXPECT_FALSE(debouncer.next_check());

    debouncer.note("a", start);
    debouncer.note("b", start + 10ms);
    debouncer.note("a", start + 300ms);
    EXPECT_TRUE(debouncer.take_ready(start + 499ms).empty());
    // "b" is due at 510 ms; the check waits for the tick after it.
    EXPECT_EQ(*debouncer.next_check(), start + 625ms);
    // The second note at 300 ms moved "a" to 300 + 500 = 800 ms, so only "b" comes out here and
    // 799 ms still yields nothing.
    EXPECT_EQ(debouncer.take_ready(start + 625ms), std::vector<std::string> { "b" });
    EXPECT_TRUE(debouncer.take_ready(start + 799ms).empty());
    EXPECT_EQ(debouncer.take_ready(start + 800ms), std::vector<std::string> { "a" });
    EXPECT_FALSE(debouncer.next_check());
}

TEST(WatcherRelPaths, KeepsVaultFilesOnlySortedAndDistinct)
{
    std::filesystem::path const root = "/srv/vault";
    // Left out of the result: the repeat of b.md, both .part files, the root itself,
    // /srv/vault-other, which shares only a text prefix with the root, the path elsewhere, and the
    // name with byte 0xff, which can't occur in UTF-8.
    std::vector<std::filesystem::path> const batch = {
        "/srv/vault/notes/b.md",
        "/srv/vault/notes/a.md",
        "/srv/vault/notes/b.md",
        "/srv/vault/notes/a.md.part",
        "/srv/vault/attachments/2024-05/0123456789abcdef.part",
        "/srv/vault",
        "/srv/vault-other/notes/x.md",
        "/elsewhere/y.md",
        "/srv/vault/notes/\xff.md",
        "/srv/vault/.lumoranote/cards/c.json",
    };
    EXPECT_EQ(watcher_rel_paths(batch, root), (std::vector<std::string> { ".lumoranote/cards/c.json", "notes/a.md", "notes/b.md" }));
}

TEST(StartVaultWatcher, AVaultThatCannotBePreparedIsReportedAndNotWatched)
{
    TempApp temp;
    write_file(temp.base() / "a-file", "not a folder");
    // The configured vault lies below a regular file, so its folders can't be created; the test
    // reads the failure from stderr.
    write_file(temp.data_dir() / "vault.json", Json { { "path", (temp.base() / "a-file/vault").string() } }.dump());
    ::testing::internal::CaptureStderr();
    start_vault_watcher(temp.app());
    auto printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(printed.starts_with("[vault] watcher 시작 실패: vault 폴더 생성 실패: ")) << printed;
}

// Collects every "vault-changed" batch that reaches the application's event hub.
class VaultWatcherTest : public ::testing::Test {
protected:
    VaultWatcherTest()
    {
        EXPECT_TRUE(ensure_vault_dirs(vault()));
        // Subscribed before the watcher starts, so that no early batch is missed.
        m_token = app().events().subscribe([this](std::string const& event, Json const& payload) {
            if (event != VAULT_CHANGED_EVENT)
                return;
            // Guards m_batches, which the test body reads through batches() while further reports
            // may still arrive.
            std::lock_guard lock(m_mutex);
            m_batches.push_back(payload.get<std::vector<std::string>>());
        });
        restart_watcher();
    }
    ~VaultWatcherTest() override
    {
        // The watcher goes first, so nothing is reported while the subscription is being removed;
        // the callback holds this and must be gone before the members are destroyed.
        m_watcher.reset();
        app().events().unsubscribe(m_token);
    }

    App& app() { return m_temp.app(); }
    std::filesystem::path vault() const { return m_temp.vault(); }

    // Starts watching afresh, taking in what the test placed in the vault beforehand.
    void restart_watcher()
    {
        // Drops the old watcher before the next one starts, so that a change isn't reported by two
        // at once.
        m_watcher.reset();
        auto watcher = VaultWatcher::start(vault(), app().events());
        EXPECT_TRUE(watcher) << watcher.error().message;
        if (watcher)
            m_watcher = std::move(*watcher);
    }

    // Returns a copy, so tests can loop over it without holding the lock the callback needs.
    std::vector<std::vector<std::string>> batches()
    {
        std::lock_guard lock(m_mutex);
        return m_batches;
    }
    // Counts the batches that hold the path, so 1 means it was reported a single time.
    size_t batches_with(std::string const& rel)
    {
        auto all = batches();
        return std::count_if(all.begin(), all.end(), [&](auto const& batch) { return std::find(batch.begin(), batch.end(), rel) != batch.end(); });
    }
    ::testing::AssertionResult reported(std::string const& rel)
    {
        return eventually("a report of " + rel, [&] { return batches_with(rel) > 0; });
    }
    // Call this after waiting for the earlier report; one that arrives later would be taken for
    // the result of the next step.
    void forget_batches()
    {
        std::lock_guard lock(m_mutex);
        m_batches.clear();
    }

    TempApp m_temp;
    std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_batches;
    EventHub::Token m_token {};
    std::unique_ptr<VaultWatcher> m_watcher;
};

TEST_F(VaultWatcherTest, ReportsAnOutsideEditOnceForChangesCloseTogether)
{
    write_file(vault() / "notes/outside.md", "edited by another program");
    write_file(vault() / "notes/outside.md", "and again at once");
    ASSERT_TRUE(reported("notes/outside.md"));
    // A later change elsewhere marks the point by which a second report would have come.
    write_file(vault() / "notes/later.md", "x");
    ASSERT_TRUE(reported("notes/later.md"));
    EXPECT_EQ(batches_with("notes/outside.md"), 1u);
}

TEST_F(VaultWatcherTest, WatchesFoldersCreatedAfterItStarted)
{
    std::filesystem::create_directories(vault() / "notes/new/deeper");
    // The file may exist before the new folders are under watch, so events from those folders
    // alone might not reveal it.
    write_file(vault() / "notes/new/deeper/first.md", "written before its folder could be watched");
    ASSERT_TRUE(reported("notes/new/deeper/first.md"));

    forget_batches();
    write_file(vault() / "notes/new/deeper/second.md", "written into the watched folder");
    EXPECT_TRUE(reported("notes/new/deeper/second.md"));
}

TEST_F(VaultWatcherTest, WatchesALinkedFolderWhereItLeads)
{
    auto const disk = m_temp.base() / "disk";
    std::filesystem::create_directories(disk / "deep");
    std::filesystem::create_directory_symlink(disk, vault() / "notes/disk");
    // Makes a cycle: notes/disk/loop is notes again, so a walk that follows links without noticing
    // this would not end.
    std::filesystem::create_directory_symlink(vault() / "notes", disk / "loop");
    restart_watcher();

    write_file(disk / "deep/far.md", "edited on the other disk");
    // The report names the file by its way through the link, relative to the vault, although it
    // was written under the disk folder.
    EXPECT_TRUE(reported("notes/disk/deep/far.md"));
}

TEST_F(VaultWatcherTest, ReportsBothNamesOfARenameInOneSortedBatch)
{
    write_file(vault() / "notes/a.md", "a");
    ASSERT_TRUE(reported("notes/a.md"));
    forget_batches();

    std::filesystem::rename(vault() / "notes/a.md", vault() / "notes/b.md");
    ASSERT_TRUE(reported("notes/b.md"));
    for (auto const& batch : batches()) {
        // Only batches with the new name matter; they must hold the old name too, so a rename
        // split over two reports fails the test.
        if (std::find(batch.begin(), batch.end(), "notes/b.md") == batch.end())
            continue;
        EXPECT_NE(std::find(batch.begin(), batch.end(), "notes/a.md"), batch.end());
        EXPECT_TRUE(std::is_sorted(batch.begin(), batch.end()));
    }
}

TEST_F(VaultWatcherTest, OwnWritesReportTheNoteButNeverItsPartFile)
{
    ASSERT_TRUE(vault_write(app(), "notes/own.md", "written by the program"));
    ASSERT_TRUE(save_attachment(app(), [] {
        CommandRequest request;
        request.payload = Bytes { "png bytes" };
        // Relative to the attachments folder, which is why the report expected below has
        // "attachments/" in front.
        request.headers["rel-path"] = "2024-05/0123456789abcdef.png";
        return request;
    }()));
    ASSERT_TRUE(reported("notes/own.md"));
    ASSERT_TRUE(reported("attachments/2024-05/0123456789abcdef.png"));
    // Runs once both final names were reported; with no batches gathered yet, the loop would pass
    // without looking at anything.
    for (auto const& batch : batches()) {
        for (auto const& rel : batch)
            EXPECT_FALSE(rel.ends_with(".part")) << rel;
    }
}

}
}
