/*
 * Runs resolve_vault_rel over the cases of a JSON fixture: an accepted path must resolve to the
 * root joined with the expected names, and a refused one must fail with a message that ends in the
 * path as it was given.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vault/vault_path.h"

namespace orvane::vault {
namespace {

nlohmann::json path_cases()
{
    auto fixture = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "vault_paths.json";
    std::ifstream in(fixture);
    return nlohmann::json::parse(in).at("cases");
}

TEST(VaultPathRule, AcceptsPlainNamesAndRefusesEverythingElse)
{
    std::filesystem::path const root = "/srv/vault";
    auto cases = path_cases();
    // An empty case list would let the loop below pass without checking anything.
    ASSERT_FALSE(cases.empty());
    for (auto const& item : cases) {
        std::string rel = item.at("rel");
        SCOPED_TRACE("rel: " + rel);
        auto resolved = resolve_vault_rel(root, rel);
        if (item.at("accepted")) {
            ASSERT_TRUE(resolved) << resolved.error().message;
            EXPECT_EQ(*resolved, root / item.at("names").get<std::string>());
        } else {
            ASSERT_FALSE(resolved);
            EXPECT_EQ(resolved.error().message, "잘못된 vault 경로입니다: " + rel);
        }
    }
}

}
}
