/*
 * Runs the vault's file commands on a real temporary folder and compares their answers with the
 * disk. put and write_file place files directly, so set-up does not depend on vault_write;
 * scanned_rels and read_entries bring scan and batch answers into a form that is easy to compare.
 * Many tests add symbolic links, because reads and writes go through links while removals must
 * stop at the link itself. Folders under base() but outside vault() stand for places that commands
 * may reach only through a link.
 */
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/url_codec.h"
#include "support/scoped_environment.h"
#include "support/temp_app.h"
#include "vault/vault_commands.h"

namespace orvane::vault {
namespace {

using orvane::testing::read_file;
using orvane::testing::TempApp;
using orvane::testing::tree_of;
using orvane::testing::write_file;

class VaultFileCommands : public ::testing::Test {
protected:
    App& app() { return m_temp.app(); }
    std::filesystem::path vault() const { return m_temp.vault(); }
    std::filesystem::path base() const { return m_temp.base(); }
    void put(std::string const& rel, std::string const& content) { write_file(vault() / rel, content); }

    // Collects the paths in a set, so tests do not depend on the order in which the scan meets the
    // files.
    std::set<std::string> scanned_rels()
    {
        auto scanned = vault_scan(app());
        EXPECT_TRUE(scanned) << scanned.error().message;
        std::set<std::string> rels;
        for (auto const& entry : *scanned)
            rels.insert(entry.at("rel").get<std::string>());
        return rels;
    }

    // A batch read's raw answer cut as the page cuts it: per file null, or its fields and the text
    // its UTF-16 length takes from the joined texts, which must all be taken.
    Result<Json> read_entries(std::vector<std::string> const& rels)
    {
        auto answer = vault_read_entries(app(), rels);
        if (!answer)
            return answer.error();
        uint32_t length = 0;
        // The answer starts with a four-byte length in the host's byte order, followed by an index
        // in JSON of that length and then all texts without separators. memcpy avoids reading an
        // integer from an address that may not be aligned.
        std::memcpy(&length, answer->data(), sizeof length);
        auto index = Json::parse(answer->substr(4, length));
        std::string_view texts = std::string_view(*answer).substr(4 + length);
        Json entries = Json::array();
        for (auto const& entry : index) {
            // A missing file has a null in the index and takes nothing from the texts.
            if (entry.is_null()) {
                entries.push_back(nullptr);
                continue;
            }
            // The index gives lengths in UTF-16 units, but the texts are UTF-8, so each length is
            // converted first. "안녕" is 2 units and 6 bytes, an emoji such as 🙂 2 units and 4
            // bytes. The min keeps a length that is too long from running past the end.
            auto bytes = std::min(utf16_prefix_bytes(texts, entry.at(3).get<size_t>()), texts.size());
            entries.push_back({ { "mtime_ms", entry.at(0) }, { "size", entry.at(1) }, { "hash", entry.at(2) }, { "text", texts.substr(0, bytes) } });
            // The next text starts where this one ended, so one wrong length would shift all those
            // after it.
            texts.remove_prefix(bytes);
        }
        // Left-over bytes mean that the lengths in the index add up to less than the texts.
        EXPECT_TRUE(texts.empty()) << "bytes left after the last text: " << texts;
        return entries;
    }

    TempApp m_temp;
};

TEST_F(VaultFileCommands, WriteCreatesFoldersAndAnswersTheEntryOfTheFileOnDisk)
{
    auto written = vault_write(app(), "notes/새 폴더/deep/메모.md", "안녕");
    ASSERT_TRUE(written) << written.error().message;
    auto file = vault() / "notes/새 폴더/deep/메모.md";
    EXPECT_EQ(read_file(file), "안녕");
    struct stat status;
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The time must be that of the finished file, cut to whole milliseconds. The size counts
    // bytes, not characters: two Korean syllables of three bytes each make 6.
    EXPECT_EQ(*written, (Json { { "rel", "notes/새 폴더/deep/메모.md" }, { "mtime_ms", int64_t(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000 }, { "size", 6 } }));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));

    auto read = vault_read(app(), "notes/새 폴더/deep/메모.md");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, "안녕");
}

TEST_F(VaultFileCommands, WriteReplacesContentAndWritesEmptyFiles)
{
    ASSERT_TRUE(vault_write(app(), "notes/a.md", "first version"));
    ASSERT_TRUE(vault_write(app(), "notes/a.md", "second"));
    EXPECT_EQ(read_file(vault() / "notes/a.md"), "second");

    // An empty text must still create a file, with size 0.
    auto empty = vault_write(app(), "notes/empty.md", "");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->at("size"), 0);
    EXPECT_TRUE(std::filesystem::exists(vault() / "notes/empty.md"));
}

TEST_F(VaultFileCommands, WriteIntoAPlainFileReportsTheFolderFailure)
{
    // A plain file stands where the parent folder has to be, so the write fails before it gets to
    // the file itself.
    put("notes/blocker", "a file where a folder should be");
    auto written = vault_write(app(), "notes/blocker/a.md", "x");
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().message.starts_with("폴더 생성 실패: ")) << written.error().message;
}

TEST_F(VaultFileCommands, RefusedPathsTouchNothing)
{
    put("notes/keep.md", "keep");
    std::filesystem::create_directories(base() / "outside");
    write_file(base() / "outside/victim.md", "victim");
    // Taken after the set-up, so any file or folder that a refused command adds or removes shows
    // up as a difference.
    auto before = tree_of(base());
    // Covers climbing out, an absolute path, a backslash, a leading dot segment and a climb from
    // inside. The backslash and dot forms would point at keep.md, which exists, so being harmless
    // is no excuse.
    for (std::string rel : { "../outside/victim.md", "/etc/passwd", "notes\\keep.md", "./notes/keep.md", "notes/../../outside" }) {
        SCOPED_TRACE(rel);
        std::string const refusal = "잘못된 vault 경로입니다: " + rel;
        EXPECT_EQ(vault_read(app(), rel).error().message, refusal);
        EXPECT_EQ(vault_write(app(), rel, "overwritten").error().message, refusal);
        // One refused path fails the whole batch, even though the first file is readable.
        EXPECT_EQ(vault_read_entries(app(), { "notes/keep.md", rel }).error().message, refusal);
        EXPECT_EQ(vault_read_bytes(app(), rel).error().message, refusal);
        EXPECT_EQ(vault_delete(app(), rel).error().message, refusal);
        EXPECT_EQ(vault_delete_dir(app(), rel).error().message, refusal);
        EXPECT_EQ(vault_rename(app(), rel, "notes/moved.md").error().message, refusal);
        // Both ends of a rename are checked, so neither the source nor the target may leave the
        // vault.
        EXPECT_EQ(vault_rename(app(), "notes/keep.md", rel).error().message, refusal);
    }
    EXPECT_EQ(tree_of(base()), before);
    EXPECT_EQ(read_file(base() / "outside/victim.md"), "victim");
}

TEST_F(VaultFileCommands, ReadGivesNullForMissingFilesAndFailsOnBrokenText)
{
    // A missing file is a normal answer of null, not an error.
    EXPECT_EQ(*vault_read(app(), "notes/missing.md"), Json(nullptr));
    // The bytes ff and fe never occur in UTF-8, so the file cannot be returned as text.
    put("notes/bad.md", "ok \xff\xfe not text");
    auto bad = vault_read(app(), "notes/bad.md");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().message.starts_with("파일 읽기 실패(notes/bad.md): ")) << bad.error().message;
}

TEST_F(VaultFileCommands, ReadEntriesKeepsOrderAndNullsAndFailsWhole)
{
    put("notes/a.md", "A");
    put("notes/b.md", "BB");
    // Asked for out of name order with a gap in the middle, so the answer has to follow the
    // request and keep the null in its place.
    auto entries = read_entries({ "notes/b.md", "notes/missing.md", "notes/a.md" });
    ASSERT_TRUE(entries) << entries.error().message;
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].at("text"), "BB");
    EXPECT_EQ((*entries)[0].at("size"), 2);
    EXPECT_GT((*entries)[0].at("mtime_ms").get<int64_t>(), 0);
    EXPECT_TRUE((*entries)[1].is_null());
    EXPECT_EQ((*entries)[2].at("text"), "A");

    EXPECT_EQ(*read_entries({}), Json::array());

    // c3 opens a two-byte character whose second byte is missing, so this text is cut off rather
    // than plainly wrong.
    put("notes/bad.md", "\xc3");
    auto failed = read_entries({ "notes/a.md", "notes/bad.md" });
    // The readable a.md does not save the batch: there is no partial answer.
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message.starts_with("파일 읽기 실패(notes/bad.md): "));
}

TEST_F(VaultFileCommands, ReadEntriesCarryTheSha256OfTheBytesRead)
{
    // Past one block, multibyte text and an empty file: the digests the page's own SHA-256 gives.
    struct Case {
        std::string text;
        char const* sha256;
    } const cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "---\nid: 0123456789abcdef\n---\n\n할 일 🙂", "5ed313e6a3c9c8e79843bd625af1701221c2a3204a55dd7214ce76e6b6864830" },
        { std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3" },
    };
    std::vector<std::string> rels;
    for (auto const& c : cases) {
        // The size is read before the push, so the names run from 0.md and rels[i] belongs to
        // cases[i].
        rels.push_back("notes/" + std::to_string(rels.size()) + ".md");
        put(rels.back(), c.text);
    }
    auto entries = read_entries(rels);
    ASSERT_TRUE(entries) << entries.error().message;
    for (size_t i = 0; i < rels.size(); ++i) {
        SCOPED_TRACE(rels[i]);
        EXPECT_EQ((*entries)[i].at("text"), cases[i].text);
        EXPECT_EQ((*entries)[i].at("hash"), cases[i].sha256);
    }
}

TEST_F(VaultFileCommands, ReadBytesAnswersRawContentOrTheMissingText)
{
    // The length is given because the data holds a zero byte, at which a plain literal would end.
    std::string const bytes("\x89PNG\0\x01\xff", 7);
    put("attachments/2024-05/a.png", bytes);
    auto read = vault_read_bytes(app(), "attachments/2024-05/a.png");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bytes);
    auto missing = vault_read_bytes(app(), "attachments/none.png");
    EXPECT_EQ(missing.error().message, "파일이 없습니다: attachments/none.png");
    EXPECT_EQ(missing.error().code, NOT_FOUND);
    auto folder = vault_read_bytes(app(), "attachments/2024-05");
    EXPECT_EQ(folder.error().message, "파일 읽기 실패: Is a directory");
    EXPECT_EQ(folder.error().code, NOT_A_FILE);
}

TEST_F(VaultFileCommands, ScanListsEveryFileThroughLinksButPartFilesAndNonUnicodeNames)
{
    put("notes/a.md", "a");
    put("notes/sub/b.md", "b");
    // Neither this half-written file nor the one below with a byte that is not UTF-8 may be
    // listed.
    put("notes/a.md.part", "half");
    put("attachments/2024-05/x.png", "png");
    put("foreign.txt", "any file of the vault");
    put("notes/bad-\xff.md", "name is not UTF-8");
    std::filesystem::create_directories(base() / "outside");
    write_file(base() / "outside/o.md", "outside");
    // Files behind a link to an outside folder are listed under the link's own path.
    std::filesystem::create_directory_symlink(base() / "outside", vault() / "notes/junction");
    std::filesystem::create_symlink(vault() / "notes/a.md", vault() / "notes/link.md");
    // Leads back to a folder the scan is already in. Following it would never end, so nothing
    // below loop may be listed.
    std::filesystem::create_directory_symlink(vault() / "notes", vault() / "notes/sub/loop");
    std::filesystem::create_symlink(base() / "nothing-here", vault() / "notes/dangling.md");
    // Neither a pipe nor the dangling link above is a regular file, so both are skipped; opening a
    // pipe to read it could also block.
    ASSERT_EQ(::mkfifo((vault() / "notes/pipe").c_str(), 0600), 0);

    // a.md appears twice, once by its own name and once through link.md.
    EXPECT_EQ(scanned_rels(), (std::set<std::string> { "notes/a.md", "notes/sub/b.md", "attachments/2024-05/x.png", "foreign.txt",
                                  "notes/junction/o.md", "notes/link.md" }));
    // The scan prepared the standard folders.
    EXPECT_TRUE(std::filesystem::is_directory(vault() / ".lumoranote/tombstones"));
}

// The notes folder moved to another disk and linked back: the vault works through the link, and
// removals take the link itself, never what it points at.
TEST_F(VaultFileCommands, NotesFolderLinkedToAnotherDiskWorksForEveryCommand)
{
    // The real folder lies outside the vault, so checking it directly shows that commands worked
    // on the target and not on a copy.
    auto const disk = base() / "disk" / "notes";
    std::filesystem::create_directories(disk);
    std::filesystem::create_directories(vault());
    std::filesystem::create_directory_symlink(disk, vault() / "notes");
    ASSERT_TRUE(vault_root(app())) << "the standard folders accept the link";

    ASSERT_TRUE(vault_write(app(), "notes/p/a.md", "a")) << "writes through the link";
    EXPECT_EQ(read_file(disk / "p/a.md"), "a");
    EXPECT_EQ(*vault_read(app(), "notes/p/a.md"), "a");
    EXPECT_EQ(*vault_read_bytes(app(), "notes/p/a.md"), "a");
    EXPECT_EQ(read_entries({ "notes/p/a.md" })->at(0).at("text"), "a");
    EXPECT_EQ(scanned_rels(), (std::set<std::string> { "notes/p/a.md" }));

    // The rename creates q and leaves p behind empty, which the prune below relies on.
    ASSERT_TRUE(vault_rename(app(), "notes/p/a.md", "notes/q/b.md"));
    EXPECT_EQ(read_file(disk / "q/b.md"), "a");
    // With c.md beside it, q is not emptied by deleting b.md and is still there for
    // vault_delete_dir.
    ASSERT_TRUE(vault_write(app(), "notes/q/c.md", "c"));
    ASSERT_TRUE(vault_delete(app(), "notes/q/b.md"));
    EXPECT_FALSE(std::filesystem::exists(disk / "q/b.md"));
    ASSERT_TRUE(vault_delete_dir(app(), "notes/q"));
    EXPECT_FALSE(std::filesystem::exists(disk / "q"));
    EXPECT_EQ(*vault_prune_empty_dirs(app()), 1) << "p, emptied by the rename, lies on the other disk";
    EXPECT_FALSE(std::filesystem::exists(disk / "p"));

    // A file link is written through too, and stays a link.
    write_file(base() / "disk/real.md", "old");
    // The link sits on the other disk, so the write passes through two links: the notes folder and
    // then the file.
    std::filesystem::create_symlink(base() / "disk/real.md", disk / "linked.md");
    ASSERT_TRUE(vault_write(app(), "notes/linked.md", "new"));
    EXPECT_EQ(read_file(base() / "disk/real.md"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(disk / "linked.md"));
    ASSERT_TRUE(vault_delete(app(), "notes/linked.md"));
    EXPECT_EQ(read_file(base() / "disk/real.md"), "new") << "deleting a link leaves its file";

    ASSERT_TRUE(vault_delete_dir(app(), "notes"));
    // symlink_status looks at the link itself. A plain exists would follow it and could not tell a
    // removed link from a dangling one.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(vault() / "notes")));
    EXPECT_TRUE(std::filesystem::is_directory(disk)) << "deleting the folder removed the link, not the other disk's folder";
}

TEST_F(VaultFileCommands, ALinkThatLeadsNowhereIsNamedAsTheCause)
{
    // Made by hand because vault_root is going to fail; the second half needs this folder for its
    // own link.
    std::filesystem::create_directories(vault() / "attachments");
    std::filesystem::create_directory_symlink(base() / "unmounted/notes", vault() / "notes");
    auto root = vault_root(app());
    ASSERT_FALSE(root);
    // Names both the link and its target, so the reader can see which folder is not available.
    EXPECT_EQ(root.error().message, "vault 폴더 생성 실패: " + (vault() / "notes").string() + " → " + (base() / "unmounted/notes").string()
            + ": No such file or directory");

    std::filesystem::create_symlink(base() / "unmounted/x.md", vault() / "attachments/gone.md");
    auto written = vault_write(app(), "attachments/gone.md", "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "파일 생성 실패: No such file or directory");
}

TEST_F(VaultFileCommands, DeleteRemovesEmptiedFoldersUpToTheTopLevel)
{
    put("notes/a/b/c.md", "c");
    put("notes/a/keep.md", "k");
    put("notes/solo/only.md", "o");
    // b is emptied and goes, but a still holds keep.md, so the removal stops there. For solo, the
    // next folder up is notes, which stays.
    ASSERT_TRUE(vault_delete(app(), "notes/a/b/c.md"));
    ASSERT_TRUE(vault_delete(app(), "notes/solo/only.md"));
    EXPECT_FALSE(std::filesystem::exists(vault() / "notes/a/b"));
    EXPECT_TRUE(std::filesystem::exists(vault() / "notes/a/keep.md"));
    EXPECT_FALSE(std::filesystem::exists(vault() / "notes/solo"));
    EXPECT_TRUE(std::filesystem::is_directory(vault() / "notes"));

    put("attachments/only.png", "x");
    // A top-level folder stays even when its last file is deleted.
    ASSERT_TRUE(vault_delete(app(), "attachments/only.png"));
    EXPECT_TRUE(std::filesystem::is_directory(vault() / "attachments"));
}

TEST_F(VaultFileCommands, DeletingAMissingFileSucceedsAndRemovesNoFolder)
{
    std::filesystem::create_directories(vault() / "notes/empty");
    // Nothing was deleted, so the clean-up of emptied folders must not run either: notes/empty was
    // empty before and stays.
    EXPECT_EQ(*vault_delete(app(), "notes/empty/none.md"), Json(nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(vault() / "notes/empty"));

    std::filesystem::create_directories(vault() / "notes/folder");
    // Folders have a command of their own; this one must refuse them, even empty ones.
    auto refused = vault_delete(app(), "notes/folder");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.starts_with("파일 삭제 실패(notes/folder): "));
}

TEST_F(VaultFileCommands, RenameMovesFilesAndFoldersIntoNewFolders)
{
    put("notes/a.md", "a");
    put("notes/dir/x.md", "x");
    // Neither new nor deeper exists yet, so the rename has to create them first.
    ASSERT_TRUE(vault_rename(app(), "notes/a.md", "notes/new/deeper/b.md"));
    EXPECT_EQ(read_file(vault() / "notes/new/deeper/b.md"), "a");
    EXPECT_FALSE(std::filesystem::exists(vault() / "notes/a.md"));
    ASSERT_TRUE(vault_rename(app(), "notes/dir", "notes/renamed"));
    EXPECT_EQ(read_file(vault() / "notes/renamed/x.md"), "x");

    // A missing source is an error here, unlike with the delete commands, which answer null.
    EXPECT_EQ(vault_rename(app(), "notes/none.md", "notes/x.md").error().message, "이동 실패(notes/none.md → notes/x.md): No such file or directory");
}

TEST_F(VaultFileCommands, DeleteDirRemovesTheTreeButNothingALinkPointsAt)
{
    std::filesystem::create_directories(base() / "outside/inner");
    write_file(base() / "outside/inner/precious.md", "precious");
    put("notes/doomed/sub/a.md", "a");
    // Three links test three risks: one inside the tree leading out, one leading back up into the
    // tree being deleted, and one that is itself the path to delete.
    std::filesystem::create_directory_symlink(base() / "outside", vault() / "notes/doomed/link");
    std::filesystem::create_directory_symlink(vault() / "notes/doomed", vault() / "notes/doomed/sub/cycle");
    std::filesystem::create_directory_symlink(base() / "outside", vault() / "notes/outlink");

    ASSERT_TRUE(vault_delete_dir(app(), "notes/doomed"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(vault() / "notes/doomed")));
    ASSERT_TRUE(vault_delete_dir(app(), "notes/outlink"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(vault() / "notes/outlink")));
    EXPECT_EQ(read_file(base() / "outside/inner/precious.md"), "precious");

    // The folder is already gone, as wanted, so this succeeds.
    EXPECT_EQ(*vault_delete_dir(app(), "notes/never-there"), Json(nullptr));
    put("notes/file.md", "f");
    EXPECT_EQ(vault_delete_dir(app(), "notes/file.md").error().message, "폴더 삭제 실패(notes/file.md): Not a directory");
}

TEST_F(VaultFileCommands, PruneRemovesEmptyFoldersBelowNotesOnlyAndNeverFollowsLinks)
{
    std::filesystem::create_directories(vault() / "notes/outer/inner");
    put("notes/kept/a.md", "a");
    std::filesystem::create_directories(vault() / "notes/kept/empty");
    std::filesystem::create_directories(base() / "outside/empty-out");
    std::filesystem::create_directory_symlink(base() / "outside", vault() / "notes/outlink");
    std::filesystem::create_directory_symlink(vault() / "notes", vault() / "notes/kept/cycle");

    auto removed = vault_prune_empty_dirs(app());
    ASSERT_TRUE(removed);
    // The three are inner, then outer, which is empty only once inner has gone, and kept/empty.
    // The order therefore has to be from the bottom up. empty-out lies behind a link and is not
    // counted, and the cycle must not trap the walk.
    EXPECT_EQ(*removed, 3);
    EXPECT_FALSE(std::filesystem::exists(vault() / "notes/outer"));
    EXPECT_FALSE(std::filesystem::exists(vault() / "notes/kept/empty"));
    EXPECT_TRUE(std::filesystem::exists(vault() / "notes/kept/a.md"));
    // notes itself is never a candidate, only what lies below it.
    EXPECT_TRUE(std::filesystem::is_directory(vault() / "notes"));
    EXPECT_TRUE(std::filesystem::is_directory(base() / "outside/empty-out"));
}

TEST_F(VaultFileCommands, RootCommandPreparesTheVaultAndOpenFolderHandsItToTheOpener)
{
    auto root = vault_root(app());
    ASSERT_TRUE(root);
    EXPECT_EQ(*root, vault().string());
    EXPECT_TRUE(std::filesystem::is_directory(vault() / ".lumoranote/cards"));

    auto log = base() / "opener.log";
    // The variable lives only as long as the lambda, so it is set for this one call while the
    // result outlasts it.
    auto opened = [&] {
        orvane::testing::ScopedEnvironment logged_opener("ORVANE_OPENER_LOG", log.string());
        return vault_open_folder(app());
    }();
    ASSERT_TRUE(opened);
    // Comparing the whole log shows that the opener was handed the vault path once and nothing
    // else.
    EXPECT_EQ(read_file(log), vault().string() + "\n");
}

}
}
