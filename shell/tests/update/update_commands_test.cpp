/*
 * Runs the check and install commands against a local TLS server that plays the update host. A
 * test sets a release with offer or offer_signed, may adjust how the package is sent, and calls
 * the command; serve then answers from the fixture's fields, so these must be set before the call.
 * Results are judged by the returned answer, the request targets, the progress events and the
 * program file on disk. The installed version is 1.5.2 throughout, and most offers are 1.6.0.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/fake_server.h"
#include "support/minisign_signer.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "support/test_authority.h"
#include "update/update_commands.h"

namespace orvane::update {

namespace {

using testing::FakeConnection;
using testing::FakeRequest;
using testing::FakeServer;
using testing::http_response;

// The one target that serve answers with the release; it treats requests for other targets as
// package downloads.
constexpr char const* ENDPOINT_TARGET = "/api/updater/latest?target=linux&arch=x86_64";
constexpr char const* BASE = "https://updates.test";
std::string const OLD_PROGRAM = "\x7f" "ELF old program";

// Starts with the ELF mark, which the installer demands, and fills up with letters chosen by
// position, so a lost or moved piece changes the content. A size of 10 gives the mark followed by
// "efghij"; sizes below 4 still give 4 bytes.
std::string new_program(size_t size)
{
    std::string bytes = "\x7f" "ELF";
    while (bytes.size() < size)
        bytes.push_back(static_cast<char>('a' + bytes.size() % 26));
    return bytes;
}

// A progress payload with the time it arrived, which the throttling test needs to measure gaps.
struct Event {
    Json payload;
    std::chrono::steady_clock::time_point at;
};

// An update server on "updates.test" over TLS, a signing key and an installed program in a folder.
class UpdateCommands : public ::testing::Test {
protected:
    // The certificate must name updates.test, the host in BASE, and the authority must exist
    // before the server asks it for a TLS context.
    UpdateCommands()
        : m_authority({ "updates.test" })
        , m_server([this](FakeRequest const& request, FakeConnection& connection) { serve(request, connection); },
              m_authority.server_context())
    {
        testing::remove_proxy_variables(m_environment);
        auto ca = m_folder.path() / "ca.pem";
        m_authority.write_ca_pem(ca);
        m_environment.set("ORVANE_EXTRA_CA", ca.string());
        // An entry in the form of curl's connect-to option: connections to updates.test:443 go to
        // the local server's port, while URLs and certificate checks keep the real-looking name.
        // The port is known only once the server has been built.
        m_environment.set("ORVANE_CONNECT_TO", "updates.test:443:127.0.0.1:" + std::to_string(m_server.port()));
        m_program = m_folder.write("orvane-note", OLD_PROGRAM);
        ::chmod(m_program.c_str(), 0755);
        // Other events are left out, so m_progress holds download progress alone, in order of
        // arrival.
        m_events.subscribe([this](std::string const& name, Json const& payload) {
            if (name == "update:download-progress")
                m_progress.push_back({ payload, std::chrono::steady_clock::now() });
        });
    }

    // Built anew on each call from the fixture's key and program path, so a test can change its
    // own copy freely.
    UpdaterConfig config() const { return { m_signer.public_key_setting(), "1.5.2", m_program }; }

    // Offers a release whose package is served at /package.
    void offer(std::string const& version, std::string package, std::string signature, Json extra = Json::object())
    {
        Json release = { { "version", version }, { "notes", "고친 점" }, { "pub_date", "2025-06-01T03:04:05+09:00" } };
        release["platforms"]["linux-x86_64"] = { { "url", "https://updates.test/package" }, { "signature", signature } };
        // Merged last, so a key in extra replaces the same top-level key set above.
        release.update(extra);
        m_release_answer = http_response(200, "OK", release.dump(), "Content-Type: application/json\r\n");
        m_package = std::move(package);
    }
    // Signs the same bytes that will be served, so verification succeeds unless the test changes
    // something afterwards.
    void offer_signed(std::string const& version, std::string package) { offer(version, package, m_signer.sign(package)); }

    void serve(FakeRequest const& request, FakeConnection& connection)
    {
        // Recorded before any answer is chosen, so refused and missing downloads show up in
        // m_targets too.
        m_targets.push_back(request.target);
        if (request.target == ENDPOINT_TARGET) {
            connection.write(m_release_answer);
            return;
        }
        // The reason phrase is fixed, so 404 is the status that fits here.
        if (m_package_status != 200) {
            connection.write(http_response(m_package_status, "Not Found", "missing"));
            return;
        }
        // Written by hand so that the length can be left out or made wrong. Without
        // Content-Length, closing the connection marks the end of the body.
        std::string head = "HTTP/1.1 200 OK\r\n";
        if (m_declared_length)
            head += "Content-Length: " + std::to_string(*m_declared_length) + "\r\n";
        connection.write(head + "Connection: close\r\n\r\n");
        // The body in pieces, spaced out so that progress has time to pass.
        for (size_t at = 0; at < m_package.size(); at += m_piece) {
            // A failed write means the client is no longer reading, so the remaining pieces are
            // dropped.
            if (!connection.write(std::string_view(m_package).substr(at, m_piece)))
                return;
            if (m_pause.count())
                m_server.pause(m_pause);
        }
    }

    std::string program_on_disk() const { return testing::read_whole_file(m_program); }
    // Looks for orvane-note.part beside the program. Neither a finished nor a failed install may
    // leave it there.
    bool part_file_left() const { return std::filesystem::exists(m_program.string() + ".part"); }

    testing::ScopedEnvironment m_environment;
    testing::TempFolder m_folder;
    testing::TestAuthority m_authority;
    // One signer supplies both the configured public key and the good signatures, which is why
    // they match.
    testing::MinisignSigner m_signer;
    EventHub m_events;
    std::vector<Event> m_progress;
    std::vector<std::string> m_targets;
    std::filesystem::path m_program;
    // Until a test offers something, the server answers 204, which the check reports as no update.
    std::string m_release_answer = http_response(204, "No Content", "", "", false);
    std::string m_package;
    int m_package_status { 200 };
    // Empty means that no Content-Length is sent. It need not equal the package size: the
    // truncated download case declares more than it sends.
    std::optional<size_t> m_declared_length;
    // Bytes per write in serve. It must stay above zero, as it is also the step of the sending
    // loop.
    size_t m_piece { 16 * 1024 };
    std::chrono::milliseconds m_pause { 0 };
    // Declared last so that it is built after, and destroyed before, the fields that serve reads
    // and writes through the captured this.
    FakeServer m_server;
};

}

// Both commands must refuse a bad address before they send anything, which the empty m_targets at
// the end confirms.
TEST_F(UpdateCommands, RefusesUnusableBaseAddresses)
{
    struct Case {
        char const* base;
        char const* error_start;
    };
    // Blanks and slashes alone count as no address, and the scheme must be lower case. Plain http
    // to the local machine gets past the first check and is stopped by a later one, hence the
    // different message.
    Case const cases[] = {
        { "", "업데이트 주소를 입력하세요" },
        { "  ///  ", "업데이트 주소를 입력하세요" },
        { "https://", "업데이트 서버 주소는 https 여야 합니다" },
        { "HTTPS://updates.test", "업데이트 서버 주소는 https 여야 합니다" },
        { "ftp://updates.test", "업데이트 서버 주소는 https 여야 합니다" },
        { "http://updates.test", "업데이트 서버 주소는 https 여야 합니다" },
        { "http://localhost:1420", "The configured updater endpoint must use a secure protocol like `https`." },
        { "http://127.0.0.1", "The configured updater endpoint must use a secure protocol like `https`." },
        { "https://updates test", "잘못된 서버 주소: " },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.base);
        for (auto const& answer : { check_update(config(), test.base), install_update(config(), test.base, m_events) }) {
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error().message.rfind(test.error_start, 0), 0u) << answer.error().message;
        }
    }
    EXPECT_TRUE(m_targets.empty());
}

TEST_F(UpdateCommands, ChecksTheCleanedEndpoint)
{
    // Outer blanks and trailing slashes must go before the path is appended; otherwise the
    // recorded target would not equal ENDPOINT_TARGET.
    auto none = check_update(config(), "  https://updates.test//  ");
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_EQ(none->dump(), R"({"available":false,"version":null,"date":null,"body":null})");
    EXPECT_EQ(m_targets, std::vector<std::string> { ENDPOINT_TARGET });

    offer_signed("1.6.0", new_program(10));
    auto newer = check_update(config(), BASE);
    ASSERT_TRUE(newer) << newer.error().message;
    EXPECT_EQ(newer->dump(), R"({"available":true,"version":"1.6.0","date":"2025-06-01 3:04:05.0 +09:00:00","body":"고친 점"})");

    offer_signed("1.6.0", new_program(10));
    // This release has its url and signature at the top level instead of under platforms, and no
    // notes or date, which become null. The signature is not a real one, yet a check still
    // succeeds because it does not verify it.
    m_release_answer = http_response(200, "OK", R"({"version":"1.6.0","url":"https://updates.test/package","signature":"x"})");
    auto bare = check_update(config(), BASE);
    ASSERT_TRUE(bare) << bare.error().message;
    EXPECT_EQ(bare->dump(), R"({"available":true,"version":"1.6.0","date":null,"body":null})");
}

TEST_F(UpdateCommands, SameOrOlderVersionsAreNoUpdate)
{
    // The release candidate ranks below 1.5.2 itself, so it counts as older. The check treats all
    // three as an ordinary answer, while the install turns them into an error.
    for (auto const* version : { "1.5.2", "1.5.1", "1.5.2-rc.1" }) {
        SCOPED_TRACE(version);
        offer_signed(version, new_program(10));
        auto answer = check_update(config(), BASE);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->at("available"), false);
        auto install = install_update(config(), BASE, m_events);
        ASSERT_FALSE(install);
        EXPECT_EQ(install.error().message, "이미 최신 버전입니다");
    }
    EXPECT_EQ(program_on_disk(), OLD_PROGRAM);
}

TEST_F(UpdateCommands, CheckFailuresNameTheirCause)
{
    struct Case {
        std::string answer;
        char const* error;
    };
    // An install starts with the same check, so its failures here carry the check's prefix and not
    // the one used for failed installs.
    Case const cases[] = {
        { http_response(404, "Not Found", "no"), "업데이트 확인 실패: the update server answered 404 Not Found" },
        { http_response(200, "OK", "not json"), "업데이트 확인 실패: the update server's answer is not a JSON object" },
        { http_response(200, "OK", R"({"version":"1.6.0","platforms":{"windows-x86_64":{}}})"),
            "업데이트 확인 실패: the release has no package for linux-x86_64" },
        { http_response(200, "OK", R"({"version":"next"})"), "업데이트 확인 실패: the offered version is not a semantic version: next" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.error);
        m_release_answer = test.answer;
        for (auto const& answer : { check_update(config(), BASE), install_update(config(), BASE, m_events) }) {
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error().message, test.error);
        }
    }
}

TEST_F(UpdateCommands, InstallsAVerifiedPackageOverTheProgram)
{
    // 200 KiB goes out in 13 pieces of up to 16 KiB, so the file has to be put together from
    // several reads.
    auto package = new_program(200 * 1024);
    offer_signed("1.6.0", package);
    m_declared_length = package.size();
    auto installed = install_update(config(), BASE, m_events);
    ASSERT_TRUE(installed) << installed.error().message;
    EXPECT_TRUE(installed->is_null());
    EXPECT_EQ(program_on_disk(), package);
    EXPECT_FALSE(part_file_left());
    struct stat status {};
    ASSERT_EQ(::stat(m_program.c_str(), &status), 0);
    // The fixture set 0755 on the old program; the replacement must be executable in the same way.
    EXPECT_EQ(status.st_mode & 0777, 0755u);
    ASSERT_FALSE(m_progress.empty());
    // total is a number here only because a length was declared.
    EXPECT_EQ(m_progress.back().payload, (Json { { "downloaded", package.size() }, { "total", package.size() } }));
}

TEST_F(UpdateCommands, ThrottlesProgressToOneEventIn200Milliseconds)
{
    auto package = new_program(24 * 1024);
    offer_signed("1.6.0", package);
    // 24 pieces with 50 ms after each take about 1.2 seconds, room for several events at least 200
    // ms apart but far fewer than one for each piece.
    m_piece = 1024;
    m_pause = std::chrono::milliseconds(50);
    auto installed = install_update(config(), BASE, m_events);
    ASSERT_TRUE(installed) << installed.error().message;

    ASSERT_GE(m_progress.size(), 3u) << "24 pieces 50 ms apart give several events";
    uint64_t last = 0;
    // The last event is left out, as it is sent when the download ends and may follow the previous
    // one sooner than 200 ms.
    for (size_t i = 0; i + 1 < m_progress.size(); ++i) {
        auto const& event = m_progress[i];
        uint64_t downloaded = event.payload.at("downloaded");
        // last starts at 0, so this also rules out an event sent before any byte has arrived.
        EXPECT_GT(downloaded, last);
        EXPECT_EQ(downloaded % m_piece, 0u) << "each event counts whole pieces so far";
        EXPECT_TRUE(event.payload.at("total").is_null()) << "no Content-Length was declared";
        if (i > 0) {
            EXPECT_GE(event.at - m_progress[i - 1].at, std::chrono::milliseconds(200));
        }
        last = downloaded;
    }
    EXPECT_EQ(m_progress.back().payload, (Json { { "downloaded", package.size() }, { "total", nullptr } }));
}

TEST_F(UpdateCommands, ADownloadEndsWithOneFinalEventOfTheWholeSize)
{
    // How many intermediate events a download sends depends on the clock; the final one never does.
    auto package = new_program(1000);
    offer_signed("1.6.0", package);
    ASSERT_TRUE(install_update(config(), BASE, m_events));
    ASSERT_FALSE(m_progress.empty());
    EXPECT_EQ(m_progress.back().payload.at("downloaded"), 1000u);
    // Events before the final one may or may not occur, so they are only held to the upper bound.
    for (auto const& event : m_progress)
        EXPECT_LE(event.payload.at("downloaded").get<uint64_t>(), 1000u);
}

TEST_F(UpdateCommands, AFailedInstallLeavesTheProgramAsItWas)
{
    auto package = new_program(64 * 1024);
    testing::MinisignSigner stranger;
    // A copy of the fixture's signer with another key id, so the id alone has to cause the
    // refusal.
    auto other_id = m_signer;
    other_id.change_key_id();

    struct Case {
        char const* name;
        std::function<void()> arrange;
        std::string error_start;
    };
    // Each arrange runs inside the loop below, not while the table is built, so a case sets up the
    // server just before its own install. The truncated case promises 100 bytes that never come.
    // The last case is signed correctly, so only the check for a program file can stop it.
    Case const cases[] = {
        { "bad signature", [&] { offer("1.6.0", package, m_signer.sign(new_program(64 * 1024 + 1))); },
            "업데이트 설치 실패: the update package does not match its signature" },
        { "foreign key", [&] { offer("1.6.0", package, stranger.sign(package)); },
            "업데이트 설치 실패: the update was signed by another key" },
        { "wrong key id", [&] { offer("1.6.0", package, other_id.sign(package)); },
            "업데이트 설치 실패: the update was signed by another key" },
        { "truncated download", [&] {
             offer_signed("1.6.0", package);
             m_declared_length = package.size() + 100;
         },
            "업데이트 설치 실패: error reading the response body of https://updates.test/package" },
        { "missing package", [&] {
             offer_signed("1.6.0", package);
             m_package_status = 404;
         },
            "업데이트 설치 실패: Download request failed with status: 404 Not Found" },
        { "not a program", [&] { offer_signed("1.6.0", "#!/bin/sh\necho hi\n"); },
            "업데이트 설치 실패: the update package is not a program for this system" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        // Undoes what an earlier case set. Without this, the 404 of the missing package would also
        // hit the case after it.
        m_declared_length.reset();
        m_package_status = 200;
        test.arrange();
        auto installed = install_update(config(), BASE, m_events);
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error().message.rfind(test.error_start, 0), 0u) << installed.error().message;
        EXPECT_EQ(program_on_disk(), OLD_PROGRAM);
        EXPECT_FALSE(part_file_left());
    }
}

TEST_F(UpdateCommands, AProgramFolderThatCannotBeWrittenIsRefusedBeforeDownloading)
{
    auto package = new_program(1000);
    offer_signed("1.6.0", package);
    auto config_in_missing_folder = config();
    // The folder gone is never created, so no file can be opened beside the program.
    config_in_missing_folder.executable = m_folder.path() / "gone" / "orvane-note";
    auto installed = install_update(config_in_missing_folder, BASE, m_events);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().message.rfind("업데이트 설치 실패: cannot write to ", 0), 0u) << installed.error().message;
    // The release is still asked for, since the install has to know whether there is anything to
    // fetch.
    EXPECT_EQ(m_targets, std::vector<std::string> { ENDPOINT_TARGET }) << "the package was not downloaded";
}

}
