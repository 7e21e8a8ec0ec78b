/*
 * Walks the source tree, picks the include directives out of its .h and .cpp files with a regex
 * and holds each against the tables below. Angled includes go through the two library checks,
 * quoted ones through the folder check. Files are read as plain text without preprocessing, so a
 * directive inside a disabled block counts as well. The last test feeds sample names to the two
 * library patterns, so a pattern that stops matching is noticed even when the tree is in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

// Keeps the tree's layers as they are drawn: platform libraries only in host/, host/ on its own,
// each area on host/ (and the few areas it is meant to use), lib/ on top of them all.
namespace {

namespace fs = std::filesystem;

// The build must define this macro as the root of the sources; file names are taken relative to
// it.
fs::path const SOURCES = ORVANE_SOURCE_DIR;

// The folders of src/ each folder may include from, besides its own.
std::map<std::string, std::set<std::string>> const ALLOWED = {
    { "host", {} },
    { "vault", { "host" } },
    { "stt", { "host" } },
    { "update", { "host" } },
    // The diagnosis probes the update server's own address.
    { "netdiag", { "host", "update" } },
    { "oauth_loopback", { "host" } },
    { "git_report", { "host" } },
    { "media", { "host" } },
    { "lib", { "host", "vault", "stt", "update", "netdiag", "oauth_loopback", "git_report", "media" } },
    { "main.cpp", { "lib" } },
};

// Headers of the desktop and network libraries, and the system interfaces, that the platform layer
// wraps for everyone else.
std::regex const PLATFORM_HEADER(R"(^(gtk|gdk|gdk-pixbuf|glib|gio|gobject|webkit2|jsc|libsoup|libsecret|curl|boost/beast|sys/inotify)[/.\-])");

// Headers of the libraries that only the window module links; the core is compiled without them.
std::regex const WINDOW_HEADER(R"(^(gtk|gdk|webkit2|jsc|libsoup)[/.\-])");
// Compared with a file's whole parent path, so a file in a subfolder of this one would not
// qualify.
fs::path const WINDOW_MODULE = "host/window";

// One directive: file is relative to SOURCES, line counts from 1, and angled separates <...> from
// "...".
struct Include {
    fs::path file;
    int line { 0 };
    std::string target;
    bool angled { false };
};

std::vector<Include> includes_of(fs::path const& file)
{
    // Group 1 is the opening mark and group 2 the name, so "# include <glib.h>" yields "<" and
    // "glib.h". A directive behind // does not match, because only blanks may come before the #.
    static std::regex const directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::smatch match;
        if (std::regex_search(text, match, directive))
            found.push_back({ fs::relative(file, SOURCES), number, match[2], match[1] == "<" });
    }
    return found;
}

std::vector<Include> every_include()
{
    std::vector<Include> all;
    for (auto const& entry : fs::recursive_directory_iterator(SOURCES)) {
        auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
            auto found = includes_of(entry.path());
            all.insert(all.end(), found.begin(), found.end());
        }
    }
    return all;
}

// Takes the first path component: "host/window/a.cpp" gives "host", while a file at the root gives
// its own name, which is why main.cpp has a row in ALLOWED. The path must not be empty.
std::string folder_of(fs::path const& relative) { return relative.begin()->string(); }

std::string where(Include const& include) { return include.file.string() + ":" + std::to_string(include.line) + " includes " + include.target; }

TEST(IncludeLayering, PlatformLibrariesAreIncludedOnlyInHost)
{
    auto all = every_include();
    // Without this floor a wrong root with few or no files would let the loop pass having checked
    // next to nothing.
    ASSERT_GT(all.size(), 100u) << "the sources were not found at " << SOURCES;
    for (auto const& include : all) {
        if (include.angled && std::regex_search(include.target, PLATFORM_HEADER))
            EXPECT_EQ(folder_of(include.file), "host") << where(include);
    }
}

TEST(IncludeLayering, WindowLibrariesAreIncludedOnlyInTheWindowModule)
{
    for (auto const& include : every_include()) {
        if (include.angled && std::regex_search(include.target, WINDOW_HEADER))
            EXPECT_EQ(include.file.parent_path(), WINDOW_MODULE) << where(include);
    }
}

TEST(IncludeLayering, FoldersIncludeOnlyTheLayersBelowThem)
{
    for (auto const& include : every_include()) {
        if (include.angled)
            continue;
        auto from = folder_of(include.file);
        auto slash = include.target.find('/');
        // A quoted include without a folder cannot be placed in a layer, so the test stops at the
        // first one.
        ASSERT_NE(slash, std::string::npos) << where(include) << ": includes name their folder";
        auto to = include.target.substr(0, slash);
        // A folder may always include itself, so ALLOWED does not list it. For a file in lib/ that
        // includes "host/x.h", from is lib and to is host, which the lib row contains; the reverse
        // fails because the host row is empty.
        if (to == from)
            continue;
        auto allowed = ALLOWED.find(from);
        // Has to be fatal, since the next line dereferences the iterator.
        ASSERT_NE(allowed, ALLOWED.end()) << "a new folder " << from << " needs its place in the layers of this test";
        EXPECT_TRUE(allowed->second.contains(to)) << where(include);
    }
}

TEST(IncludeLayering, TheRuleSeesAForbiddenInclude)
{
    struct Case {
        char const* target;
        bool platform;
        bool window;
    };
    // The rows probe the edges of the patterns: "glib.h" and "glib-object.h" match through the dot
    // and the dash that may follow a name, and "boost/asio" stays free because only boost/beast is
    // listed.
    Case const cases[] = {
        { "gtk/gtk.h", true, true },
        { "gdk/gdk.h", true, true },
        { "glib-object.h", true, false },
        { "glib.h", true, false },
        { "glib-unix.h", true, false },
        { "gio/gio.h", true, false },
        { "webkit2/webkit2.h", true, true },
        { "jsc/jsc.h", true, true },
        { "libsoup/soup.h", true, true },
        { "libsecret/secret.h", true, false },
        { "curl/curl.h", true, false },
        { "boost/beast/http.hpp", true, false },
        { "sys/inotify.h", true, false },
        { "sys/stat.h", false, false },
        { "boost/asio/io_context.hpp", false, false },
        { "openssl/ssl.h", false, false },
        { "sqlite3.h", false, false },
        { "portaudio.h", false, false },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.target);
        EXPECT_EQ(std::regex_search(std::string(test.target), PLATFORM_HEADER), test.platform);
        EXPECT_EQ(std::regex_search(std::string(test.target), WINDOW_HEADER), test.window);
    }
}

}
