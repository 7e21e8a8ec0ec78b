/*
 * Resolves the application's folders from an environment lookup passed in as a function, so the
 * cases run on plain maps and leave the process environment alone. An absolute XDG variable wins
 * over HOME, a relative one is ignored, and with neither the call fails.
 */
#include <map>

#include <gtest/gtest.h>

#include "host/paths.h"

using namespace orvane;

TEST(PathResolver, FollowsXdgWithHomeFallback)
{
    struct Case {
        char const* name;
        std::map<std::string, std::string> env;
        char const* data;
        char const* config;
    } const cases[] = {
        { "home only", { { "HOME", "/home/u" } }, "/home/u/.local/share/com.lumora.orvanenote", "/home/u/.config/com.lumora.orvanenote" },
        { "xdg set", { { "HOME", "/home/u" }, { "XDG_DATA_HOME", "/d" }, { "XDG_CONFIG_HOME", "/c" } }, "/d/com.lumora.orvanenote",
            "/c/com.lumora.orvanenote" },
        { "relative xdg ignored", { { "HOME", "/home/u" }, { "XDG_DATA_HOME", "rel" } }, "/home/u/.local/share/com.lumora.orvanenote",
            "/home/u/.config/com.lumora.orvanenote" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers like getenv: null for an unset name, otherwise a pointer into the case's map,
        // which outlives the call.
        auto paths = resolve_app_paths([&](char const* name) -> char const* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        ASSERT_TRUE(paths);
        EXPECT_EQ(paths->data_dir, c.data);
        EXPECT_EQ(paths->config_dir, c.config);
        EXPECT_EQ(paths->local_data_dir, paths->data_dir);
    }
}

TEST(PathResolver, FailsWithoutAnyBase)
{
    auto paths = resolve_app_paths([](char const*) -> char const* { return nullptr; });
    EXPECT_FALSE(paths);
}
