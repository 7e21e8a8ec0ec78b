/*
 * Sends hand-written HTTP requests to the shell over loopback and checks that a wrong token, host
 * or origin earns a 403, that oversized bodies are turned away on their announced length, and that
 * stalled connections leave others served. Requests are built as text, so a header can be missing,
 * empty or malformed at will. The last test instead starts the real program twice on the same
 * folder, reads port and token from the address it prints, and searches its output and files for
 * either token once both runs have ended.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "reliability/loopback_shell.h"
#include "reliability/reliability_runs.h"
#include "support/child_process.h"
#include "support/temp_app.h"

namespace orvane::testing {

namespace {

struct Variant {
    char const* label;
    std::string value; // empty: the header is left out
    // True when this value alone must get the request refused, whatever the other headers are.
    bool foreign;
};

struct Target {
    char const* method;
    // Goes into the request line as it stands, so it must already be percent-encoded: the bar in a
    // plugin command is written %7C.
    std::string path;
    bool needs_token;
    bool cookie_allowed; // asset loads carry the token in the cookie
};

// encodeURIComponent, as the page's convertFileSrc does.
std::string encode_component(std::string_view text)
{
    static char const* const HEX = "0123456789ABCDEF";
    std::string encoded;
    // The unsigned type keeps isalnum defined and both table indexes within 0 to 15 for bytes
    // above 127. A slash, 0x2F, becomes %2F, so a whole file path ends up as one URL segment.
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::strchr("-_.!~*'()", c))
            encoded += static_cast<char>(c);
        else
            encoded += std::string("%") + HEX[c >> 4] + HEX[c & 15];
    }
    return encoded;
}

// Each line in headers must end with CRLF, as Content-Length follows directly. An empty body
// announces a length of 0.
std::string request_text(Target const& target, std::string const& headers, std::string const& body)
{
    return std::string(target.method) + " " + target.path + " HTTP/1.1\r\n" + headers + "Content-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

class HostileCallers : public ::testing::Test {
protected:
    std::string good_headers() const
    {
        return "Host: " + shell.host() + "\r\nOrigin: " + shell.origin() + "\r\nX-Orvane-Token: " + LoopbackShell::TOKEN
            + "\r\nContent-Type: application/json\r\n";
    }

    std::filesystem::path intruder_note() const { return shell.folder().app_paths().data_dir / "vault" / "notes" / "intruder.md"; }

    LoopbackShell shell;
};

}

// Every mix of a foreign token, host or origin is refused, on commands, plugin commands, the event
// stream and local files alike, and no refused write reaches the vault.
TEST_F(HostileCallers, ForeignRequestsAreRefused)
{
    auto settings = reliability_runs(300, 10);
    SCOPED_TRACE(settings.describe());
    std::string const token = LoopbackShell::TOKEN;
    std::string const port = std::to_string(shell.port());
    // Differs from the real token as long as that holds at least one lower-case letter; digits
    // alone would come out unchanged and be accepted.
    auto upper = token;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);

    // A file the asset scope allows, so only the guard stands between it and the caller.
    auto picture = shell.folder() / "allowed" / "picture.png";
    write_file(picture, "not really a picture");
    ASSERT_TRUE(shell.app().asset_scope().allow_directory_recursive(picture.parent_path()));

    // The closing check takes targets[0] as the write that must succeed, so vault_write has to
    // stay first.
    std::vector<Target> const targets = {
        { "POST", "/__ipc/vault_write", true, false },
        { "POST", "/__ipc/vault_read", true, false },
        { "POST", "/__ipc/plugin:app%7Cversion", true, false },
        { "GET", "/__ipc/events", true, false },
        { "GET", "/__asset/" + encode_component(picture.string()), true, true },
    };
    // An empty value omits the header, while the empty token entry sends it with nothing after the
    // colon. The prefix entry needs a real token of more than 32 characters, or it would be the
    // right one.
    std::vector<Variant> const tokens = {
        { "right token", "X-Orvane-Token: " + token, false },
        { "no token", "", true },
        { "wrong token", "X-Orvane-Token: " + std::string(token.size(), '0'), true },
        { "old token", "X-Orvane-Token: 0d6f3b1c9a8e47f2b5c0d1e2f3a4b5c60d6f3b1c9a8e47f2b5c0d1e2f3a4b5c6", true },
        { "token prefix", "X-Orvane-Token: " + token.substr(0, 32), true },
        { "token lengthened", "X-Orvane-Token: " + token + "0", true },
        { "token upper-cased", "X-Orvane-Token: " + upper, true },
        { "empty token", "X-Orvane-Token: ", true },
        { "token in the cookie", "Cookie: orvane_token=" + token, false }, // foreign unless the target allows it
        { "wrong cookie", "Cookie: orvane_token=" + std::string(token.size(), 'f'), true },
    };
    // The localhost entry names the same machine and port, yet must be refused: the header's text
    // has to match, not the place it leads to.
    std::vector<Variant> const hosts = {
        { "own host", "Host: 127.0.0.1:" + port, false },
        { "no host", "", true },
        { "foreign host", "Host: evil.example", true },
        { "rebound name", "Host: localhost:" + port, true },
        { "host without port", "Host: 127.0.0.1", true },
        { "other port", "Host: 127.0.0.1:" + std::to_string(shell.port() + 1), true },
        { "host with user", "Host: a@127.0.0.1:" + port, true },
    };
    // A missing Origin is not foreign, since browsers leave it out of plain same-origin GET
    // requests; token and host then decide.
    std::vector<Variant> const origins = {
        { "own origin", "Origin: http://127.0.0.1:" + port, false },
        { "no origin", "", false },
        { "null origin", "Origin: null", true },
        { "foreign origin", "Origin: https://evil.example", true },
        { "other scheme", "Origin: https://127.0.0.1:" + port, true },
        { "rebound origin", "Origin: http://localhost:" + port, true },
        { "window origin", "Origin: orvane://localhost", true },
    };
    // A page can send the last three across origins without a CORS preflight, so the refusal must
    // not count on the browser asking first.
    std::vector<std::string> const types = { "application/json", "text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=x" };
    std::string const body = R"({"rel":"notes/intruder.md","content":"written by a stranger"})";

    std::mt19937_64 random(settings.seed);
    auto pick = [&](auto const& list) -> auto const& { return list[random() % list.size()]; };
    int accepted = 0;
    int sent = 0;
    // Counts requests sent, not mixes drawn, so skipped mixes do not shorten the run. Of the 10 x
    // 7 x 7 = 490 header mixes, a command skips 2 (right token and host, own or no origin) and the
    // asset skips 4, as its cookie counts too.
    while (sent < settings.runs) {
        auto const& target = pick(targets);
        auto const& token_variant = pick(tokens);
        auto const& host_variant = pick(hosts);
        auto const& origin_variant = pick(origins);
        bool const cookie_only = std::string(token_variant.label) == "token in the cookie";
        // The cookie variant is judged per target: on vault_read it is foreign and expects 403, on
        // the asset path it is a right token, so with own host and origin the mix is skipped.
        bool const token_foreign = token_variant.foreign || (cookie_only && !target.cookie_allowed);
        if (!(token_foreign || host_variant.foreign || origin_variant.foreign))
            continue;
        ++sent;
        std::string headers;
        for (auto const* variant : { &token_variant, &host_variant, &origin_variant }) {
            if (!variant->value.empty())
                headers += variant->value + "\r\n";
        }
        headers += "Content-Type: " + pick(types) + "\r\n";
        auto answer = send_request(shell.port(), request_text(target, headers, target.method == std::string("POST") ? body : ""));
        SCOPED_TRACE(std::string(target.path) + ", " + token_variant.label + ", " + host_variant.label + ", " + origin_variant.label);
        EXPECT_EQ(answer.status, 403) << answer.text;
        EXPECT_EQ(answer.text.find(token), std::string::npos) << "the answer shows the token";
        // Adds 1 for a 2xx or 3xx answer. A 500 fails the check above but is not counted as
        // accepted.
        accepted += answer.status >= 200 && answer.status < 400;
    }
    // Has to come before the rightful write below, which creates this very file.
    EXPECT_FALSE(std::filesystem::exists(intruder_note()));
    accepted += std::filesystem::exists(intruder_note());

    // The same requests with everything right do reach their commands.
    auto own = send_request(shell.port(), request_text(targets[0], good_headers(), body));
    // The control for the whole test: a shell that refused everything would pass the loop, and a
    // wrong intruder_note path would make the file's absence meaningless.
    EXPECT_EQ(own.status, 200) << own.text;
    EXPECT_TRUE(std::filesystem::exists(intruder_note()));
    print_figure("hostile_callers_foreign_requests_accepted", accepted, "requests");
}

// A stranger announcing a huge body is refused on its head, before the body is read.
TEST_F(HostileCallers, HugeBodyOfAStrangerIsRefusedBeforeItArrives)
{
    std::string const wrong = "X-Orvane-Token: " + std::string(64, '0') + "\r\n";
    int accepted = 0;
    for (auto const* length : { "104857600", "9999999999" }) {
        SCOPED_TRACE(length);
        auto socket = connect_to(shell.port());
        // Only 4096 bytes of the announced length are sent and the socket is still held, so the
        // answer has to come without waiting for the rest.
        ASSERT_TRUE(send_all(socket.get(), "POST /__ipc/vault_write HTTP/1.1\r\nHost: " + shell.host() + "\r\n" + wrong
                + "Content-Type: application/octet-stream\r\nContent-Length: " + length + "\r\n\r\n" + std::string(4096, 'x')));
        auto answer = read_answer(socket.get());
        EXPECT_EQ(answer.status, 403) << answer.text;
        accepted += answer.status != 403;
    }
    // The page's own huge body beyond the limit is refused too, never taken in.
    auto socket = connect_to(shell.port());
    // The result of the send is not checked, as the shell may answer and close while the 65536
    // bytes are on their way. Token, host and origin are right here, so 413 is expected in place
    // of 403.
    send_all(socket.get(), "POST /__ipc/save_attachment HTTP/1.1\r\n" + good_headers() + "rel-path: 2026-12/0123456789abcdef.png\r\n"
            + "Content-Length: 999999999999\r\n\r\n" + std::string(65536, 'x'));
    auto answer = read_answer(socket.get());
    EXPECT_EQ(answer.status, 413) << answer.text;
    accepted += answer.status != 413;
    print_figure("hostile_callers_huge_bodies_accepted", accepted, "requests");
}

// Clients that never finish their request hold only their own connections.
TEST_F(HostileCallers, SlowClientsDoNotBlockOthers)
{
    // Holds every socket until the test ends, so the stalled connections are still there when the
    // later requests are sent.
    std::vector<UniqueFd> slow;
    // Stalls at four stages: inside the headers, after 7 of 1000 body bytes, inside the request
    // line, and before the first byte. The 64 connections below give 16 to each.
    std::vector<std::string> const halves = {
        "POST /__ipc/vault_root HTTP/1.1\r\nHost: " + shell.host() + "\r\n",
        "POST /__ipc/vault_root HTTP/1.1\r\n" + good_headers() + "Content-Length: 1000\r\n\r\n{\"rel\":",
        "GET /",
        "",
    };
    for (int i = 0; i < 64; ++i) {
        slow.push_back(connect_to(shell.port()));
        ASSERT_TRUE(slow.back().is_open());
        send_all(slow.back().get(), halves[static_cast<size_t>(i) % halves.size()]);
    }
    int blocked = 0;
    for (int i = 0; i < 3; ++i) {
        auto answer = send_request(shell.port(), request_text({ "POST", "/__ipc/plugin:app%7Cversion", true, false }, good_headers(), ""));
        EXPECT_EQ(answer.status, 200) << answer.text;
        blocked += answer.status != 200;
    }
    print_figure("hostile_callers_requests_blocked_by_slow_clients", blocked, "requests");
}

namespace {

// One run of the program in browser mode, on the folder's data and configuration.
struct BrowserRun {
    // HOME and the XDG folders lie below folder, so a later search of it covers what the program
    // stores there. A constructor cannot use ASSERT macros, so a bad first line is reported with
    // ADD_FAILURE and leaves token empty, which callers must check.
    explicit BrowserRun(TempFolder const& folder)
        : program(program_path(),
              { { "ORVANE_BROWSER", "1" }, { "ORVANE_PORT", "" }, { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" },
                  { "HOME", folder.path().string() }, { "XDG_CONFIG_HOME", (folder.path() / "config").string() },
                  { "XDG_DATA_HOME", (folder.path() / "data").string() } })
    {
        auto line = program.read_line(std::chrono::seconds(60));
        if (!line || !line->starts_with("ORVANE_URL=http://127.0.0.1:") || line->find("#token=") == std::string::npos) {
            ADD_FAILURE() << (line ? *line : "no address") << program.standard_error();
            return;
        }
        token = line->substr(line->find("#token=") + 7);
        port = static_cast<uint16_t>(std::stoi(line->substr(line->find("127.0.0.1:") + 10)));
    }

    int status(std::string const& extra_headers) const
    {
        return send_request(port,
            "POST /__ipc/vault_root HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + extra_headers
                + "Content-Length: 0\r\nConnection: close\r\n\r\n")
            .status;
    }

    // Stops the program and answers everything it wrote.
    std::string stop()
    {
        // The program is stopped before its remaining lines are drained, so that the output can
        // come to an end. The address line is not in the result, because the constructor has
        // already read it; otherwise the search for the token would hit there.
        program.stop();
        std::string output;
        while (auto more = program.read_line(std::chrono::seconds(30)))
            output += *more + "\n";
        program.wait();
        return output + program.standard_error();
    }

    ChildProcess program;
    std::string token;
    uint16_t port { 0 };
};

}

// The program's token has at least 128 bits, is new in every run, and appears nowhere but in the
// address it prints: not in its output, its logs or any file it keeps.
TEST(BrowserModeToken, HasAtLeast128BitsIsFreshEachRunAndIsNeverLogged)
{
    ASSERT_TRUE(std::filesystem::exists(program_path())) << program_path() << " is not built";
    TempFolder folder;
    BrowserRun first(folder);
    ASSERT_FALSE(first.token.empty());
    // A hexadecimal digit carries 4 bits, so 32 digits are the least that pass. The next check
    // confirms the digits are hexadecimal, on which this sum rests.
    EXPECT_GE(first.token.size() * 4, 128u) << first.token.size();
    EXPECT_EQ(first.token.find_first_not_of("0123456789abcdef"), std::string::npos) << "not hexadecimal";
    print_figure("browser_token_bits", static_cast<long long>(first.token.size() * 4), "bits");
    EXPECT_EQ(first.status("X-Orvane-Token: " + first.token + "\r\n"), 200);
    auto first_output = first.stop();

    // The next run on the same folders refuses the old token and the mixes that carry its own wrongly.
    BrowserRun second(folder);
    ASSERT_FALSE(second.token.empty());
    EXPECT_NE(second.token, first.token);
    struct Case {
        char const* what;
        std::string headers;
        int status;
    };
    // All go to a command, where the cookie is no substitute for the header. The first case
    // expects 200, which shows that the 403s come from the changed headers.
    Case const cases[] = {
        { "own token", "X-Orvane-Token: " + second.token + "\r\n", 200 },
        { "the previous run's token", "X-Orvane-Token: " + first.token + "\r\n", 403 },
        { "token cut short", "X-Orvane-Token: " + second.token.substr(1) + "\r\n", 403 },
        { "foreign origin", "Origin: https://evil.example\r\nX-Orvane-Token: " + second.token + "\r\n", 403 },
        { "token only in the cookie", "Cookie: orvane_token=" + second.token + "\r\n", 403 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(second.status(c.headers), c.status) << c.what;
    auto second_output = second.stop();

    // Both programs have stopped by now, so their files no longer change. The tokens are known to
    // be non-empty; an empty one would be found in every text.
    for (auto const& token : { first.token, second.token }) {
        EXPECT_EQ(first_output.find(token), std::string::npos) << first_output;
        EXPECT_EQ(second_output.find(token), std::string::npos) << second_output;
        for (auto const& file : tree_of(folder.path())) {
            if (std::filesystem::is_regular_file(folder.path() / file)) {
                EXPECT_EQ(read_file(folder.path() / file).find(token), std::string::npos) << file << " holds a token";
            }
        }
    }
}

}
