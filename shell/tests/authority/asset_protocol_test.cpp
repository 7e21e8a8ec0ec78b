/*
 * Checks that asset requests serve files inside an allowed folder and refuse the rest. The fixture
 * builds a small tree on disk and allows its attachments folder; each test then sends GET requests
 * through the router harness and looks at status and body. Paths are escaped by encode, except
 * where a case needs its own escapes.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "support/router_harness.h"

namespace orvane {
namespace {

using testing::RouterHarness;

// Every byte but the unreserved ones escaped, as the page's convertFileSrc does.
std::string encode(std::string const& text)
{
    static char const* const HEX = "0123456789ABCDEF";
    std::string out;
    // unsigned char keeps bytes above 127 positive, which both std::isalnum and the table lookup
    // below need.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // "/" is 0x2F: the high half 2 gives '2' and the low half 15 gives 'F', so it becomes
            // "%2F".
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}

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
        fs::create_directory_symlink(harness.folder().path(), attachments / "outside");
        // EXPECT rather than ASSERT, because ASSERT returns from the function, which a constructor
        // does not allow.
        auto allowed = harness.app().asset_scope().allow_directory_recursive(attachments);
        EXPECT_TRUE(allowed) << allowed.error().message;
    }

    // Takes a path that is already escaped and adds only the prefix, so a test can send malformed
    // or doubly escaped text unchanged.
    HttpResponse get(std::string const& encoded_path) { return harness.send(RouterHarness::page_request("GET", std::string(ASSET_PREFIX) + encoded_path)); }

    // Declared before attachments, whose initial value is built from the harness folder; members
    // are set up in this order.
    RouterHarness harness;
    std::filesystem::path attachments = harness.folder() / "vault" / "attachments";
};

TEST_F(AssetProtocol, ServesFilesInsideTheScope)
{
    auto response = get(encode((attachments / "2024-05" / "a1b2.png").string()));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "picture");
}

// All cases expect the same 403, the missing file included, so an answer does not reveal whether a
// path exists.
TEST_F(AssetProtocol, RefusesEveryWayOut)
{
    std::string const root = encode(attachments.string());
    std::string const raw_root = attachments.string(); // separators left as they are
    struct Case {
        char const* what;
        std::string path;
    };
    // From vault/attachments, two parent steps reach the folder with secret.txt. "%252F" decoded
    // once is the literal text "%2F" and names no separator; decoded twice it would lead out. In
    // the NUL case the part before the NUL is a real file, so code that stopped reading there
    // would serve it.
    Case const cases[] = {
        { "parent steps", root + encode("/../../secret.txt") },
        { "parent steps after a real folder", root + encode("/2024-05/../../../secret.txt") },
        { "percent-encoded separators", raw_root + "%2F..%2F..%2Fsecret.txt" },
        { "lower-case percent-encoded separators", raw_root + "%2f..%2f..%2fsecret.txt" },
        { "doubly encoded separators", root + "%252F..%252F..%252Fsecret.txt" },
        { "file link out of the folder", root + encode("/link.txt") },
        { "folder link out of the folder", root + encode("/outside/secret.txt") },
        { "sibling sharing the folder's name as prefix", encode((harness.folder() / "vault" / "attachments-old" / "x.png").string()) },
        { "the folder itself", root },
        { "relative path", encode("vault/attachments/2024-05/a1b2.png") },
        { "NUL byte", root + encode("/2024-05/a1b2.png") + "%00.txt" },
        { "missing file", root + encode("/2024-05/none.png") },
    };
    for (auto const& test : cases) {
        // Adds the case's description to a failure message, since all cases share the same two
        // checks.
        SCOPED_TRACE(test.what);
        auto response = get(test.path);
        EXPECT_EQ(response.status, 403);
        // Both the content of the secret file and its name contain this word, so the body may not
        // echo the requested path either.
        EXPECT_EQ(response.body.find("secret"), std::string::npos);
    }
}

// An attachments folder the user moved to another disk and linked back: its files are served by
// their real place, and a link inside it still leads nowhere outside.
TEST_F(AssetProtocol, ALinkedAttachmentsFolderServesWhatLiesInItsRealPlace)
{
    namespace fs = std::filesystem;
    auto const disk = harness.folder() / "disk" / "attachments";
    fs::create_directories(disk / "2024-06");
    std::ofstream(disk / "2024-06" / "far.png") << "far picture";
    fs::create_symlink(harness.folder() / "secret.txt", disk / "2024-06" / "leak.png");
    auto const linked = harness.folder() / "moved" / "attachments";
    // Only the parent is made: creating the link fails if something already stands at its name.
    fs::create_directories(linked.parent_path());
    fs::create_directory_symlink(disk, linked);
    ASSERT_TRUE(harness.app().asset_scope().allow_directory_recursive(linked));

    EXPECT_EQ(get(encode((linked / "2024-06" / "far.png").string())).body, "far picture");
    // Only the linked path was allowed, yet the same file asked for by its real path is served
    // too.
    EXPECT_EQ(get(encode((disk / "2024-06" / "far.png").string())).status, 200);
    // leak.png lies inside the real folder, but it is a link to secret.txt outside it; where the
    // file really is decides, not where its name stands.
    EXPECT_EQ(get(encode((linked / "2024-06" / "leak.png").string())).status, 403);
}

}
}
