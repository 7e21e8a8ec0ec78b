/*
 * Builds scopes with UrlScope::from and checks which addresses they let through. Tables of address
 * and expected verdict cover a scope made from no entries and one made from allow and deny
 * entries. The remaining tests cover a deny entry that cannot be read and the exact wording of a
 * refusal.
 */
#include <gtest/gtest.h>

#include "host/plugins/http/url_scope.h"

using namespace orvane;
using namespace orvane::http;

namespace {

bool allowed(UrlScope const& scope, std::string const& url)
{
    // Text that does not parse counts as refused, so a false result does not tell which of the two
    // steps said no.
    auto parsed = parse_url(url);
    return parsed && scope.allows(*parsed);
}

}

TEST(UrlScope, DefaultPolicyAdmitsHttpsAnywhereAndHttpOnlyToThisMachine)
{
    auto scope = UrlScope::from(CommandScope {});
    struct Case {
        char const* url;
        bool allowed;
    } const cases[] = {
        { "https://api.example.com/v1/chat?x=1#y", true },
        { "https://api.example.com:8443/", true },
        { "https://[2001:db8::1]/", true },
        { "HTTPS://API.EXAMPLE.COM/", true },
        { "http://localhost/", true },
        { "http://localhost:5173/sync", true },
        { "http://LOCALHOST:80/", true },
        { "http://127.0.0.1/", true },
        { "http://127.0.0.1:9/a/b", true },
        { "http://example.com/", false },
        { "http://192.168.0.10:8080/", false },
        { "http://[::1]:8080/", false },
        { "http://127.0.0.2/", false },
        { "http://localhost.example.com/", false },
        { "http://localhost@example.com/", false },
        { "http://127.0.0.1.example.com/", false },
        { "ftp://localhost/", false },
        { "file:///etc/passwd", false },
        { "ws://localhost/", false },
        { "not a url", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(allowed(scope, c.url), c.allowed);
    }
}

TEST(UrlScope, CommandScopeEntriesReplaceTheDefault)
{
    CommandScope entries;
    // An entry may be plain text or an object with a url; the list mixes both forms on purpose.
    entries.allow = { "https://*.example.com", Json { { "url", "http://localhost:*/api/*" } } };
    // This host also fits the wildcard above, so its row shows that deny wins over allow.
    entries.deny = { Json { { "url", "https://secret.example.com" } } };
    auto scope = UrlScope::from(entries);
    struct Case {
        char const* url;
        bool allowed;
    } const cases[] = {
        { "https://api.example.com/anything", true },
        { "https://api.example.com:444/", false }, // no port in the entry: the default port only
        { "https://example.org/", false },
        { "https://secret.example.com/", false },
        { "http://localhost:3000/api/notes", true },
        { "http://localhost:3000/other", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(allowed(scope, c.url), c.allowed);
    }
}

TEST(UrlScope, UnreadableDenyEntryRefusesEverything)
{
    CommandScope entries;
    entries.allow = { "https://**" };
    // A number is neither form of entry. The allow list is wide, so the refusal has to come from
    // this one.
    entries.deny = { Json(42) };
    EXPECT_FALSE(allowed(UrlScope::from(entries), "https://example.com/"));
}

TEST(UrlScope, RefusalNamesTheUrl)
{
    EXPECT_EQ(scope_refusal("http://10.0.0.1/"), "url not allowed on the configured scope: http://10.0.0.1/");
}
