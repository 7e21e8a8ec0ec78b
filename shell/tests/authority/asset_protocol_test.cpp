#include <fstream>

#include <gtest/gtest.h>

#include "authority/router_harness.h"

namespace orvane {
namespace {

using testing::RouterHarness;

// A vault whose attachments folder is allowed, with a secret beside it and links leading out.
class AssetProtocol : public ::testing::Test {
protected:
    AssetProtocol()
    {
        namespace fs = std::filesystem;
        fs::create_directories(attachments / "2024-05");
        fs::create_directories(harness.folder() / "vault" / "attachments-old");
        std::ofstream(attachments / "2024-05" / "a1b2.png") << "picture";
        std::ofstream(harness.folder() / "secret.txt") << "secret";
        std::ofstream(harness.folder() / "vault" / "attachments-old" / "x.png") << "old";
        fs::create_symlink(harness.folder() / "secret.txt", attachments / "link.txt");
        fs::create_directory_symlink(harness.folder(), attachments / "outside");
        auto allowed = harness.app().asset_scope().allow_directory_recursive(attachments);
        EXPECT_TRUE(allowed) << allowed.error().message;
    }

    HttpResponse get(std::string const& encoded_path) { return harness.send("GET", std::string(ASSET_PREFIX) + encoded_path); }

    RouterHarness harness;
    std::filesystem::path attachments = harness.folder() / "vault" / "attachments";
};

TEST_F(AssetProtocol, ServesFilesInsideTheScope)
{
    auto response = get(RouterHarness::encode((attachments / "2024-05" / "a1b2.png").string()));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "picture");
}

TEST_F(AssetProtocol, RefusesEveryWayOut)
{
    std::string const root = RouterHarness::encode(attachments.string());
    std::string const raw_root = attachments.string(); // separators left as they are
    struct Case {
        char const* what;
        std::string path;
    };
    Case const cases[] = {
        { "parent steps", root + RouterHarness::encode("/../../secret.txt") },
        { "parent steps after a real folder", root + RouterHarness::encode("/2024-05/../../../secret.txt") },
        { "percent-encoded separators", raw_root + "%2F..%2F..%2Fsecret.txt" },
        { "lower-case percent-encoded separators", raw_root + "%2f..%2f..%2fsecret.txt" },
        { "doubly encoded separators", root + "%252F..%252F..%252Fsecret.txt" },
        { "file link out of the folder", root + RouterHarness::encode("/link.txt") },
        { "folder link out of the folder", root + RouterHarness::encode("/outside/secret.txt") },
        { "sibling sharing the folder's name as prefix", RouterHarness::encode((harness.folder() / "vault" / "attachments-old" / "x.png").string()) },
        { "the folder itself", root },
        { "relative path", RouterHarness::encode("vault/attachments/2024-05/a1b2.png") },
        { "NUL byte", root + RouterHarness::encode("/2024-05/a1b2.png") + "%00.txt" },
        { "missing file", root + RouterHarness::encode("/2024-05/none.png") },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.what);
        auto response = get(test.path);
        EXPECT_EQ(response.status, 403);
        EXPECT_EQ(response.body.find("secret"), std::string::npos);
    }
}

}
}
