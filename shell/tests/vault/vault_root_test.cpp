/*
 * Checks how the vault folder is found and prepared: vault.json in the data folder may name it,
 * the default folder is used otherwise, a missing data folder is an error, and preparing the vault
 * creates its standard folders or reports a failure. The pointer cases each get a fresh TempApp,
 * so no vault.json is left over from the case before.
 */
#include <gtest/gtest.h>

#include "support/temp_app.h"
#include "vault/vault_root.h"

namespace orvane::vault {
namespace {

using orvane::testing::TempApp;
using orvane::testing::write_file;

TEST(VaultRoot, PointerFileDecidesOnlyWhenItHoldsAPathText)
{
    struct Case {
        char const* pointer; // nullptr: no vault.json
        char const* expected; // nullptr: the default folder
    };
    // A path counts only as a JSON string with something besides spaces, and is then used
    // untrimmed: "  /spaced/vault " keeps its spaces, while "   ", a number, an array or broken
    // JSON gives the default folder.
    Case const cases[] = {
        { nullptr, nullptr },
        { R"({"path":"/elsewhere/vault"})", "/elsewhere/vault" },
        { R"({"path":"  /spaced/vault "})", "  /spaced/vault " },
        { R"({"path":"   "})", nullptr },
        { R"({"path":""})", nullptr },
        { R"({"path":5})", nullptr },
        { R"({"other":"/x"})", nullptr },
        { R"(["/x"])", nullptr },
        { "not json", nullptr },
        { "", nullptr },
    };
    for (auto const& item : cases) {
        SCOPED_TRACE(item.pointer ? item.pointer : "(no pointer)");
        TempApp temp;
        if (item.pointer)
            write_file(temp.data_dir() / "vault.json", item.pointer);
        auto root = resolve_vault_root(temp.app().paths());
        ASSERT_TRUE(root);
        EXPECT_EQ(*root, item.expected ? std::filesystem::path(item.expected) : temp.vault());
    }
}

TEST(VaultRoot, FailsWithoutDataFolder)
{
    auto root = resolve_vault_root(AppPaths {});
    ASSERT_FALSE(root);
    EXPECT_TRUE(root.error().message.starts_with("앱 데이터 폴더를 찾을 수 없습니다: ")) << root.error().message;
}

TEST(VaultRoot, EnsureCreatesTheStandardFoldersAndReportsTheFirstFailure)
{
    TempApp temp;
    ASSERT_TRUE(ensure_vault_dirs(temp.vault()));
    for (char const* folder : { "notes", "attachments", ".lumoranote/tombstones", ".lumoranote/cards" })
        EXPECT_TRUE(std::filesystem::is_directory(temp.vault() / folder)) << folder;
    EXPECT_FALSE(std::filesystem::exists(temp.vault() / ".lumoranote/summaries"));

    write_file(temp.base() / "plain-file", "x");
    // A regular file stands where the vault root should be, so no folder can be created below it.
    auto refused = ensure_vault_dirs(temp.base() / "plain-file");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.starts_with("vault 폴더 생성 실패: ")) << refused.error().message;
}

}
}
