/*
 * Checks is_allowed_remote_address against one table of git remote addresses: host:path forms and
 * ssh, http, https and git URLs pass, while local paths, other schemes, remote helpers and hosts
 * that look like options do not.
 */
#include <gtest/gtest.h>

#include "git_report/remote_address.h"

namespace orvane::git_report {

TEST(RemoteAddress, AcceptsTheNetworkTransportsOnly)
{
    struct Case {
        char const* address;
        bool allowed;
    };
    // Many refused rows differ from an accepted one by a single detail. A second colon, as in
    // example.com::app, makes git run a remote helper; a slash before the colon, as in
    // dir/sub:app.git, makes it a local path; a host that begins with a dash could reach ssh as an
    // option.
    Case const cases[] = {
        { "git@example.com:team/app.git", true },
        { "example.com:team/app.git", true },
        { "ssh://git@example.com:2222/team/app.git", true },
        { "ssh://example.com/app", true },
        { "https://example.com/team/app.git", true },
        { "http://127.0.0.1:8080/app.git", true },
        { "git://127.0.0.1:9418/app.git", true },
        { "ssh://[::1]:22/app.git", true },
        { "", false },
        { "-", false },
        { "--upload-pack=touch x", false },
        { "-oProxyCommand=x:app", false },
        { "ext::sh", false },
        { "fd::3", false },
        { "example.com::app", false },
        { "file:///srv/app.git", false },
        { "ftp://example.com/app.git", false },
        { "HTTPS://example.com/app.git", false },
        { "ssh+git://example.com/app.git", false },
        { "/srv/app.git", false },
        { "./app.git", false },
        { "app.git", false },
        { "dir/sub:app.git", false },
        { "ssh://-oProxyCommand=x/app", false },
        { "ssh://user@-oProxyCommand=x/app", false },
        { "user@-oProxyCommand=x:app", false },
        { "example.com:", false },
        { "git@example.com:a b.git", false },
        { "git@example.com:app.git\n", false },
        { "git@example.com:app\x7F", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(is_allowed_remote_address(c.address), c.allowed);
    }
}

}
