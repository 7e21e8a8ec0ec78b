/*
 * Exercises the asset lookup over the assets built into the program: which asset a request path
 * ends at, which content type it gets and whether a content security policy goes with it. The
 * fixture builds an application context for each of its tests. The module script's path and the
 * inline script's text are taken from the served page itself, so the script's name and hash need
 * not be written down here. The last test uses a small table of its own.
 */
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "host/assets/asset_lookup.h"
#include "lib/app_context.h"

using namespace orvane;

namespace {

std::string sha256_source(std::string const& data)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<unsigned char const*>(data.data()), data.size(), digest);
    unsigned char encoded[64];
    // The 32 bytes of the digest become 44 base64 characters, and EVP_EncodeBlock adds a zero byte
    // after them, so 64 bytes are enough. The length it returns leaves that zero byte out.
    int length = EVP_EncodeBlock(encoded, digest, sizeof digest);
    return "'sha256-" + std::string(reinterpret_cast<char*>(encoded), length) + "'";
}

std::string module_key(std::string const& html)
{
    std::smatch match;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. Without a
    // match the test is marked as failed and an empty path is returned.
    EXPECT_TRUE(std::regex_search(html, match, std::regex(R"(<script type="module"[^>]*src="([^"]+)\")")));
    return match[1];
}

// The bodies of the page's inline scripts, in document order.
std::vector<std::string> inline_scripts(std::string const& html)
{
    // Matches only a script tag without attributes, so the module script is left out. The lazy
    // group ends at the first closing tag and takes line breaks too, which a dot would not.
    std::regex inline_script(R"(<script>([\s\S]*?)</script>)");
    std::vector<std::string> bodies;
    for (std::sregex_iterator it(html.begin(), html.end(), inline_script), end; it != end; ++it)
        bodies.push_back((*it)[1]);
    return bodies;
}

class EmbeddedPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto built = build_app_context(embedded_assets());
        ASSERT_TRUE(built) << built.error().message;
        context = std::make_unique<AppContext>(std::move(*built));
    }
    AssetLookup const& lookup() const { return *context->assets; }
    std::unique_ptr<AppContext> context;
};

}

// An unknown path gets the page instead of an error, and so do paths that climb out with dots,
// plain or percent-encoded. Decoding and dropping the query come before the match: /favicon%2Esvg
// and /favicon.svg?v=2 both end at /favicon.svg.
TEST_F(EmbeddedPage, EveryPathEndsAtAnAssetOrThePage)
{
    auto page = lookup().serve("/index.html");
    ASSERT_EQ(page.key, "/index.html");
    struct Case {
        char const* path;
        char const* key;
    } const cases[] = {
        { "/", "/index.html" },
        { "", "/index.html" },
        { "/index", "/index.html" },
        { "/favicon.svg", "/favicon.svg" },
        { "/favicon.svg/", "/favicon.svg" },
        { "/no/such/asset.js", "/index.html" },
        { "/../../etc/passwd", "/index.html" },
        { "/%2e%2e/%2e%2e/etc/passwd", "/index.html" },
        { "/favicon%2Esvg", "/favicon.svg" },
        { "/favicon.svg?v=2", "/favicon.svg" },
        { "/%ff%fe", "/index.html" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lookup().serve(c.path).key, c.key);
    }
}

TEST_F(EmbeddedPage, ContentTypesFollowTheFile)
{
    auto page = lookup().serve("/");
    struct Case {
        std::string path;
        char const* type;
    } const cases[] = {
        { "/index.html", "text/html" },
        { module_key(page.bytes), "text/javascript" },
        { "/favicon.svg", "image/svg+xml" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lookup().serve(c.path).content_type, c.type);
    }
    // These calls need no asset behind the path. The extension is enough when the content is
    // empty; /page has no extension, and the blanks before its tag must not keep it from counting
    // as HTML.
    EXPECT_EQ(content_type_for("/assets/a.css", ""), "text/css");
    EXPECT_EQ(content_type_for("/assets/logo.png", ""), "image/png");
    EXPECT_EQ(content_type_for("/page", "  <html>"), "text/html");
}

TEST_F(EmbeddedPage, PolicyGoesWithPagesOnlyAndAdmitsThePagesOneInlineScriptByItsHash)
{
    auto page = lookup().serve("/");
    ASSERT_TRUE(page.csp);
    auto module = lookup().serve(module_key(page.bytes));
    EXPECT_FALSE(module.csp);
    EXPECT_FALSE(lookup().serve("/favicon.svg").csp);

    // The hash is recomputed from the bytes actually served, and it is the only one.
    auto scripts = inline_scripts(page.bytes);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(scripts[0].find("app_theme"), std::string::npos) << "the theme comes from the inline script";
    EXPECT_NE(page.csp->find("script-src 'self' " + sha256_source(scripts[0]) + ";"), std::string::npos) << *page.csp;
    // The first and last positions agree only when there is a single hash; the check before this
    // one has shown that there is at least one.
    EXPECT_EQ(page.csp->find("sha256-"), page.csp->rfind("sha256-")) << *page.csp;
    EXPECT_NE(page.csp->find("style-src 'self' 'unsafe-inline'"), std::string::npos);
    // A space after 'unsafe-inline' would mean that another source follows. If that were a hash,
    // browsers would ignore 'unsafe-inline' and drop the page's inline styles.
    EXPECT_EQ(page.csp->find("style-src 'self' 'unsafe-inline' "), std::string::npos) << "style-src must stay as configured";
    for (char const* directive : { "connect-src 'self'", "default-src 'self'", "font-src 'self' data:", "frame-src 'none'",
             "img-src 'self' data: blob: https:", "object-src 'none'" })
        EXPECT_NE(page.csp->find(directive), std::string::npos) << directive;
}

// The key is in the table but its bytes cannot be unpacked as brotli. The lookup then answers with
// an empty body and no policy.
TEST(AssetTable, DamagedStreamCountsAsMissing)
{
    static EmbeddedAsset const assets[] = {
        { "/index.html", "not brotli at all" },
    };
    EmbeddedAssets table { assets, {} };
    AssetLookup lookup(table, std::nullopt);
    auto served = lookup.serve("/index.html");
    EXPECT_TRUE(served.bytes.empty());
    EXPECT_FALSE(served.csp);
}
