/*
 * Feeds written GNOME keyfiles and KDE kioslaverc files to read_desktop_proxy_settings and checks
 * both parts of its result. One part is the config, with auto detection, script address, proxy
 * list and bypass list; the other is the rows that show the settings as they were found. After
 * each desktop is tested alone, the last tests cover which source wins when both are present and
 * what is left when neither can be read.
 */
#include <gtest/gtest.h>

#include "host/desktop_proxy_settings.h"
#include "support/temp_folder.h"

namespace orvane {

namespace {

using testing::TempFolder;

// The fallback text differs from the values expected in this file, so a missing row fails the
// comparison and shows up as such in the message.
std::string row_value(DesktopProxySettings const& settings, std::string const& key)
{
    for (auto const& row : settings.rows) {
        if (row.key == key)
            return row.value;
    }
    return "<missing>";
}

}

TEST(DesktopProxySettings, ReadsGnomeModesFromItsSettings)
{
    struct Case {
        char const* name;
        char const* keyfile;
        bool auto_detect;
        std::optional<std::string> pac;
        std::optional<std::string> proxy;
        std::optional<std::string> bypass;
    };
    Case const cases[] = {
        { "none", "", false, std::nullopt, std::nullopt, std::nullopt },
        { "manual",
            "[system/proxy]\nmode='manual'\nignore-hosts=['localhost', '10.0.0.0/8']\n"
            "[system/proxy/http]\nhost='p1'\nport=8080\n[system/proxy/https]\nhost='p2'\nport=443\n",
            false, std::nullopt, "http=p1:8080;https=p2:443", "localhost,10.0.0.0/8" },
        { "pac", "[system/proxy]\nmode='auto'\nautoconfig-url='http://wpad.corp/proxy.pac'\n", false,
            "http://wpad.corp/proxy.pac", std::nullopt, std::nullopt },
        { "wpad", "[system/proxy]\nmode='auto'\n", true, std::nullopt, std::nullopt, std::nullopt },
        // Hosts kept from an earlier manual setup do not count while the mode is none.
        { "hosts without manual mode", "[system/proxy/http]\nhost='p1'\nport=8080\n", false, std::nullopt, std::nullopt,
            std::nullopt },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        // The first two values concern GNOME and the third names KDE's file, left out here so that
        // only GNOME can answer.
        auto settings = read_desktop_proxy_settings({ true, folder.write("keyfile", test.keyfile), {} });
        // Even mode none gives a config, just with nothing set in it. The config is absent only
        // when no source could be read, as in the last test.
        ASSERT_TRUE(settings.config);
        EXPECT_EQ(settings.config->auto_detect, test.auto_detect);
        EXPECT_EQ(settings.config->auto_config_url, test.pac);
        EXPECT_EQ(settings.config->proxy, test.proxy);
        EXPECT_EQ(settings.config->proxy_bypass, test.bypass);
    }
}

TEST(DesktopProxySettings, ShowsGnomeSettingsAsRows)
{
    TempFolder folder;
    auto keyfile = folder.write("keyfile", "[system/proxy]\nmode='manual'\n[system/proxy/http]\nhost='p1'\nport=3128\n");
    auto settings = read_desktop_proxy_settings({ true, keyfile, {} });
    // Unset entries still get a row, with a placeholder as value. The keyfile has no ignore-hosts,
    // yet that row shows a list, the default for a missing key. Comparing whole vectors checks the
    // order of the rows too.
    std::vector<KeyValue> expected = {
        { "gnome.mode", "manual" },
        { "gnome.autoconfig-url", "(없음)" },
        { "gnome.http", "p1:3128" },
        { "gnome.https", "(없음)" },
        { "gnome.socks", "(없음)" },
        { "gnome.ignore-hosts", "localhost,127.0.0.0/8,::1" },
    };
    EXPECT_EQ(settings.rows, expected);
}

TEST(DesktopProxySettings, ReadsKdeProxyTypes)
{
    struct Case {
        char const* name;
        char const* kioslaverc;
        bool auto_detect;
        std::optional<std::string> pac;
        std::optional<std::string> proxy;
    };
    Case const cases[] = {
        { "manual with KDE's blank before the port",
            "[Other]\nProxyType=2\n[Proxy Settings]\nProxyType=1\nhttpProxy=http://p1 8080\nhttpsProxy=p2:443\n", false,
            std::nullopt, "http=http://p1:8080;https=p2:443" },
        { "pac", "[Proxy Settings]\nProxyType=2\nProxy Config Script=http://wpad/proxy.pac\n", false, "http://wpad/proxy.pac",
            std::nullopt },
        { "wpad", "[Proxy Settings]\nProxyType=3\n", true, std::nullopt, std::nullopt },
        { "environment", "[Proxy Settings]\nProxyType=4\nhttpProxy=http_proxy\n", false, std::nullopt, std::nullopt },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        auto settings = read_desktop_proxy_settings({ false, std::nullopt, folder.write("kioslaverc", test.kioslaverc) });
        ASSERT_TRUE(settings.config);
        EXPECT_EQ(settings.config->auto_detect, test.auto_detect);
        EXPECT_EQ(settings.config->auto_config_url, test.pac);
        EXPECT_EQ(settings.config->proxy, test.proxy);
    }
}

// GNOME goes first, but its mode none names no proxy, so the KDE entry is used. The rows still
// list both sources, and there the KDE value keeps its blank as written in the file.
TEST(DesktopProxySettings, TakesTheFirstSourceThatNamesAProxy)
{
    TempFolder folder;
    auto gnome_none = folder.write("keyfile", "");
    auto kde_manual = folder.write("kioslaverc", "[Proxy Settings]\nProxyType=1\nhttpProxy=http://p1 8080\n");
    auto settings = read_desktop_proxy_settings({ true, gnome_none, kde_manual });
    ASSERT_TRUE(settings.config);
    EXPECT_EQ(settings.config->proxy, "http=http://p1:8080");
    EXPECT_EQ(row_value(settings, "gnome.mode"), "none");
    EXPECT_EQ(row_value(settings, "kioslaverc.httpProxy"), "http://p1 8080");

    auto gnome_manual = folder.write("keyfile2", "[system/proxy]\nmode='manual'\n[system/proxy/https]\nhost='g1'\nport=1\n");
    settings = read_desktop_proxy_settings({ true, gnome_manual, kde_manual });
    // Now GNOME names a proxy and wins as a whole: its https entry stands alone, without KDE's
    // http entry added to it.
    EXPECT_EQ(settings.config->proxy, "https=g1:1");
}

TEST(DesktopProxySettings, WithoutAnySourceHasOnlyTheFailureRow)
{
    TempFolder folder;
    auto settings = read_desktop_proxy_settings({ false, std::nullopt, folder.path() / "missing-kioslaverc" });
    EXPECT_FALSE(settings.config);
    ASSERT_EQ(settings.rows.size(), 1u);
    EXPECT_EQ(settings.rows[0].key, "레지스트리");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the reason after it open.
    EXPECT_EQ(settings.rows[0].value.rfind("열기 실패: ", 0), 0u);
}

}
