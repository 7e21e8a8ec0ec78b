/*
 * Checks the commands that inspect, report and change the vault's location, and the cleanup that
 * follows a change. State passes between them through two files in the data folder: a pointer with
 * the path of the chosen vault, absent for the default one, and a marker that asks for a reset. A
 * change checks its target, copies the vault when moving, updates these files and then restarts.
 * The restart handler here throws, so a test can look at the files as the next start would find
 * them.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_app.h"
#include "vault/vault_commands.h"
#include "vault/vault_location.h"

namespace orvane::vault {
namespace {

using orvane::testing::read_file;
using orvane::testing::TempApp;
using orvane::testing::tree_of;
using orvane::testing::write_file;

// Thrown by the test restart handler: a successful restart never returns to the command.
struct Restarted { };

class VaultLocationCommands : public ::testing::Test {
protected:
    VaultLocationCommands()
    {
        // Counts before throwing, since nothing after the throw runs. The return type is spelled
        // out because the body returns no value to deduce it from.
        app().set_restart_handler([this]() -> Error {
            ++m_restarts;
            throw Restarted {};
        });
        write_file(vault() / "notes/folder/_folder.md", "folder");
        write_file(vault() / "notes/folder/card.md", "card");
        write_file(vault() / ".lumoranote/cards/c.json", "{}");
    }

    App& app() { return m_temp.app(); }
    std::filesystem::path vault() const { return m_temp.vault(); }
    std::filesystem::path base() const { return m_temp.base(); }
    std::filesystem::path pointer() const { return m_temp.data_dir() / "vault.json"; }
    std::filesystem::path marker() const { return m_temp.data_dir() / "vault-reset.flag"; }

    // Runs a change that must restart the program.
    void change_and_restart(std::filesystem::path const& target, std::string const& mode)
    {
        EXPECT_THROW((void)vault_change_location(app(), target.string(), mode), Restarted);
        // The count adds up over the whole test, so this helper works once per test.
        EXPECT_EQ(m_restarts, 1);
    }

    TempApp m_temp;
    int m_restarts { 0 };
};

TEST_F(VaultLocationCommands, InspectDescribesCandidates)
{
    std::filesystem::create_directories(base() / "empty-ish");
    write_file(base() / "empty-ish/.DS_Store", "");
    // Two notes count: a.md and b/c.md. The folder's own `_folder.md` and the upper-case extension
    // are left out.
    write_file(base() / "other/notes/a.md", "a");
    write_file(base() / "other/notes/b/c.md", "c");
    write_file(base() / "other/notes/b/_folder.md", "folder");
    write_file(base() / "other/notes/LOUD.MD", "not counted");

    auto missing = vault_inspect_path(app(), (base() / "new/vault").string());
    ASSERT_TRUE(missing);
    // Neither `new` nor `vault` exists, yet the path can be used: its existing part is resolved,
    // the rest is appended as given, and it counts as writable and empty.
    EXPECT_EQ(*missing,
        (Json { { "path", (std::filesystem::canonical(base()) / "new/vault").string() }, { "exists", false }, { "writable", true }, { "empty", true },
            { "is_orvane_vault", false }, { "note_count", 0 }, { "same_as_current", false }, { "overlaps_current", false } }));

    EXPECT_EQ(vault_inspect_path(app(), (base() / "empty-ish").string())->at("empty"), true);

    auto other = *vault_inspect_path(app(), (base() / "other").string());
    EXPECT_EQ(other.at("is_orvane_vault"), true);
    EXPECT_EQ(other.at("note_count"), 2);
    EXPECT_EQ(other.at("empty"), false);

    write_file(base() / "a-file", "x");
    auto file = *vault_inspect_path(app(), (base() / "a-file").string());
    // `exists` asks for a folder; a plain file does not count.
    EXPECT_EQ(file.at("exists"), false);
    EXPECT_EQ(file.at("writable"), false);

    // The trailing slash must not make it another location. The same folder is reported as such
    // and not also as overlapping.
    auto current = *vault_inspect_path(app(), vault().string() + "/");
    EXPECT_EQ(current.at("same_as_current"), true);
    EXPECT_EQ(current.at("overlaps_current"), false);
    EXPECT_EQ(vault_inspect_path(app(), (vault() / "notes").string())->at("overlaps_current"), true);
    EXPECT_EQ(vault_inspect_path(app(), m_temp.data_dir().string())->at("overlaps_current"), true);
}

TEST_F(VaultLocationCommands, LocationInfoComparesWithTheDefault)
{
    auto info = vault_location_info(app());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->at("path"), std::filesystem::canonical(vault()).string());
    EXPECT_EQ(info->at("default_path"), info->at("path"));
    EXPECT_EQ(info->at("is_default"), true);

    // Only the pointer changes, without a restart, and the answer follows it although the folder
    // it names does not exist.
    write_file(pointer(), Json { { "path", (base() / "elsewhere").string() } }.dump());
    EXPECT_EQ(vault_location_info(app())->at("is_default"), false);
}

TEST_F(VaultLocationCommands, RefusalsComeInOrderAndTheModeIsCheckedLast)
{
    write_file(base() / "a-file", "x");
    write_file(base() / "full/something.txt", "x");
    struct Case {
        std::filesystem::path target;
        std::string mode;
        std::string error;
    };
    // The first case has a bad mode as well, yet the location is what gets reported; the last has
    // nothing else wrong, so "Move" fails for its capital letter. `full` is refused in both modes,
    // each with its own message.
    Case const cases[] = {
        { vault(), "Move", "이미 사용 중인 위치입니다" },
        { vault() / "notes/inner", "move", "현재 vault와 겹치는 경로는 사용할 수 없습니다" },
        { m_temp.data_dir(), "switch", "현재 vault와 겹치는 경로는 사용할 수 없습니다" },
        { base() / "a-file", "move", "폴더가 아닙니다" },
        { base() / "full", "move", "이전(복사)하려면 빈 폴더를 선택해야 합니다" },
        { base() / "full", "switch", "빈 폴더 또는 기존 Orvane Note vault 폴더만 선택할 수 있습니다" },
        { base() / "fresh", "Move", "잘못된 모드: Move" },
    };
    auto before = tree_of(base());
    for (auto const& item : cases) {
        SCOPED_TRACE(item.target.string() + " " + item.mode);
        auto changed = vault_change_location(app(), item.target.string(), item.mode);
        ASSERT_FALSE(changed);
        EXPECT_EQ(changed.error().message, item.error);
    }
    // Refusals must leave no trace, not even a created `fresh` folder.
    EXPECT_EQ(tree_of(base()), before);
    EXPECT_EQ(m_restarts, 0);
}

TEST_F(VaultLocationCommands, MoveCopiesTheVaultPointsAtItAndRestarts)
{
    write_file(vault() / "notes/folder/card.md.part", "half written");
    struct stat original;
    ASSERT_EQ(::stat((vault() / "notes/folder/card.md").c_str(), &original), 0);
    auto target = base() / "moved/vault";

    change_and_restart(target, "move");

    // Resolved only after the move, since `canonical` fails on a path that does not exist.
    auto canonical_target = std::filesystem::canonical(target);
    EXPECT_EQ(Json::parse(read_file(pointer())), (Json { { "path", canonical_target.string() } }));
    // The content is the same after a move, so no reset is asked for.
    EXPECT_FALSE(std::filesystem::exists(marker()));
    EXPECT_EQ(read_file(target / "notes/folder/card.md"), "card");
    EXPECT_FALSE(std::filesystem::exists(target / "notes/folder/card.md.part"));
    struct stat copied;
    ASSERT_EQ(::stat((target / "notes/folder/card.md").c_str(), &copied), 0);
    // Times must survive the copy, because the index scan treats a file whose time differs from
    // its row as changed.
    EXPECT_EQ(copied.st_mtim.tv_sec, original.st_mtim.tv_sec);
    EXPECT_EQ(copied.st_mtim.tv_nsec, original.st_mtim.tv_nsec);
    // The old vault stays as it was.
    EXPECT_EQ(read_file(vault() / "notes/folder/card.md"), "card");
}

TEST_F(VaultLocationCommands, MovingBackToTheDefaultRemovesThePointer)
{
    auto elsewhere = base() / "elsewhere";
    write_file(elsewhere / "notes/x.md", "x");
    // Makes `elsewhere` the vault in use, so that the default location becomes a move target.
    write_file(pointer(), Json { { "path", elsewhere.string() } }.dump());
    // The fixture filled this folder, and a move into a folder with content is refused.
    std::filesystem::remove_all(vault());

    change_and_restart(vault(), "move");

    EXPECT_FALSE(std::filesystem::exists(pointer()));
    EXPECT_EQ(read_file(vault() / "notes/x.md"), "x");
}

TEST_F(VaultLocationCommands, SwitchToAnExistingVaultMarksTheReset)
{
    auto other = base() / "other";
    // This folder alone, even empty, lets the target pass as an existing vault.
    std::filesystem::create_directories(other / ".lumoranote");
    EXPECT_EQ(*vault_reset_pending(app()), false);

    change_and_restart(other, "switch");

    EXPECT_EQ(read_file(marker()), "1");
    EXPECT_EQ(*vault_reset_pending(app()), true);
    EXPECT_EQ(Json::parse(read_file(pointer())).at("path"), std::filesystem::canonical(other).string());
    EXPECT_FALSE(std::filesystem::exists(other / "notes"));

    EXPECT_EQ(*vault_clear_reset_flag(app()), Json(nullptr));
    EXPECT_EQ(*vault_reset_pending(app()), false);
    EXPECT_EQ(*vault_clear_reset_flag(app()), Json(nullptr));
}

// Only the reset after a damaged database tells the page of a damaged file, and only until the
// reset is done.
TEST_F(VaultLocationCommands, RebuildNoticeNamesTheDamagedFileUntilTheResetIsDone)
{
    EXPECT_EQ(*database_rebuild_notice(app()), Json(nullptr));
    auto other = base() / "other";
    std::filesystem::create_directories(other / ".lumoranote");
    change_and_restart(other, "switch");
    EXPECT_EQ(*database_rebuild_notice(app()), Json(nullptr)) << "a switch damaged nothing";

    auto const damaged = base() / "config" / "lumora-note.db.damaged-1765000000000";
    // The switch has already left a reset pending; marking again has to add the file's name to it.
    ASSERT_TRUE(mark_database_rebuild(app(), damaged));
    EXPECT_EQ(*vault_reset_pending(app()), true);
    EXPECT_EQ(*database_rebuild_notice(app()), (Json { { "damaged_file", damaged.string() } }));

    EXPECT_EQ(*vault_clear_reset_flag(app()), Json(nullptr));
    EXPECT_EQ(*database_rebuild_notice(app()), Json(nullptr));
}

TEST_F(VaultLocationCommands, AFailedRestartPutsPointerAndMarkerBack)
{
    // Kept as text so that the pointer can be compared byte for byte after it is put back.
    auto previous = Json { { "path", vault().string() } }.dump();
    write_file(pointer(), previous);
    // Returning an error instead of throwing stands for a restart that did not happen.
    app().set_restart_handler([] { return make_error("restart failed: no executable"); });

    auto changed = vault_change_location(app(), (base() / "fresh").string(), "switch");
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().message, "restart failed: no executable");
    EXPECT_EQ(read_file(pointer()), previous);
    // A marker left here would ask for a reset although the vault did not change.
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

TEST_F(VaultLocationCommands, AFailedCopyIsRemovedAndTheOldVaultStaysActive)
{
    // A source path that fits the system's limit but whose copy below the longer target does not.
    auto deep = vault() / "notes";
    // Adds folder names of at most 200 characters until the path has 3900 or more. From 3800, the
    // next name is cut to 150, which with its slash gives 3951; with "/n.md" that is still below
    // Linux's 4096.
    while (deep.string().size() < 3900)
        deep /= std::string(std::min<size_t>(200, 3950 - deep.string().size()), 'd');
    std::filesystem::create_directories(deep);
    write_file(deep / "n.md", "n");
    struct Case {
        std::filesystem::path target;
        bool exists_before;
    };
    // Names of 250 and 240 characters fit the usual limit of 255, so the target itself can be
    // created and only the deep paths fail.
    Case const cases[] = {
        { base() / std::string(250, 't'), false },
        { base() / std::string(240, 'e'), true },
    };
    for (auto const& item : cases) {
        SCOPED_TRACE(item.exists_before ? "existing empty target" : "new target");
        if (item.exists_before)
            std::filesystem::create_directories(item.target);
        auto changed = vault_change_location(app(), item.target.string(), "move");
        ASSERT_FALSE(changed);
        EXPECT_TRUE(changed.error().message.starts_with("vault 복사 실패 — 기존 위치를 계속 사용합니다: ")) << changed.error().message;
        // A folder the move created is removed; one that was there before stays, but emptied of
        // the partial copy.
        EXPECT_EQ(std::filesystem::exists(item.target), item.exists_before);
        if (item.exists_before) {
            EXPECT_TRUE(std::filesystem::is_empty(item.target));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(pointer()));
    EXPECT_EQ(m_restarts, 0);
}

TEST_F(VaultLocationCommands, MigrateMovesLegacyAttachmentsOnlyIntoAnEmptyFolder)
{
    write_file(m_temp.data_dir() / "attachments/2023-01/0123456789abcdef.png", "png");
    // An existing but empty folder does not stop the migration.
    std::filesystem::create_directories(vault() / "attachments");
    EXPECT_EQ(*vault_migrate_attachments(app()), true);
    EXPECT_EQ(read_file(vault() / "attachments/2023-01/0123456789abcdef.png"), "png");
    EXPECT_FALSE(std::filesystem::exists(m_temp.data_dir() / "attachments"));
    EXPECT_EQ(*vault_migrate_attachments(app()), false);

    // The vault's folder now holds 2023-01, so these later leftovers stay where they are; nothing
    // is merged.
    write_file(m_temp.data_dir() / "attachments/2023-02/fedcba9876543210.png", "old");
    EXPECT_EQ(*vault_migrate_attachments(app()), false);
    EXPECT_TRUE(std::filesystem::exists(m_temp.data_dir() / "attachments/2023-02/fedcba9876543210.png"));
    EXPECT_FALSE(std::filesystem::exists(vault() / "attachments/2023-02"));
}

}
}
