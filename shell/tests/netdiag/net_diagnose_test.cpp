#include <gtest/gtest.h>

#include "netdiag/net_diagnose.h"
#include "support/fake_server.h"
#include "support/json_keys.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "support/test_authority.h"

namespace orvane::netdiag {

namespace {

using testing::FakeConnection;
using testing::FakeRequest;
using testing::FakeServer;
using testing::http_response;
using testing::keys_of;

constexpr char const* PROBE_PATH = "/api/updater/latest?target=linux&arch=x86_64";

// The diagnosis against fake servers: "diag.test" and "ip.test" over TLS with a test authority.
class NetDiagnose : public ::testing::Test {
protected:
    NetDiagnose()
        : m_authority({ "diag.test", "ip.test" })
    {
        testing::remove_proxy_variables(m_environment);
        auto ca = m_folder.path() / "ca.pem";
        m_authority.write_ca_pem(ca);
        m_environment.set("ORVANE_EXTRA_CA", ca.string());
    }

    void route(uint16_t diag_port, uint16_t ip_port)
    {
        m_environment.set("ORVANE_CONNECT_TO",
            "diag.test:443:127.0.0.1:" + std::to_string(diag_port) + ",ip.test:443:127.0.0.1:" + std::to_string(ip_port));
    }

    DiagnosisSetup setup(std::optional<std::string> effective_proxy = std::nullopt)
    {
        DiagnosisSetup setup;
        setup.describe_proxy = [effective_proxy](std::string const& base) {
            return SystemProxyDescription { effective_proxy, { { "asked for", base } } };
        };
        setup.platform = "linux x86_64";
        setup.app_version = "1.5.2";
        setup.public_ip_url = "https://ip.test/";
        setup.timeout = std::chrono::milliseconds(8000);
        return setup;
    }

    SSL_CTX* tls() const { return m_authority.server_context(); }

    testing::ScopedEnvironment m_environment;
    testing::TempFolder m_folder;
    testing::TestAuthority m_authority;
};

FakeServer::Handler answer(std::string response)
{
    return [response](FakeRequest const&, FakeConnection& connection) { connection.write(response); };
}

std::vector<std::string> probe_names(Json const& report)
{
    std::vector<std::string> names;
    for (auto const& probe : report.at("probes"))
        names.push_back(probe.at("name"));
    return names;
}

}

TEST_F(NetDiagnose, RefusesAddressesWithoutHttpScheme)
{
    FakeServer server(answer(http_response(200, "OK", "")), tls());
    route(server.port(), server.port());
    for (auto const* url : { "", "   ", "///", "http://", "https://", "HTTPS://diag.test", "ftp://diag.test", "diag.test" }) {
        SCOPED_TRACE(url);
        auto report = diagnose(setup(), url);
        ASSERT_FALSE(report);
        EXPECT_EQ(report.error().message, "서버 주소는 http(s):// 로 시작해야 합니다");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(NetDiagnose, ReportsAReachableServer)
{
    std::vector<std::string> targets;
    FakeServer server([&](FakeRequest const& request, FakeConnection& connection) {
        targets.push_back(request.target);
        EXPECT_EQ(request.header("user-agent"), "Orvane Note netdiag");
        connection.write(request.target == "/" ? http_response(200, "OK", "203.0.113.9")
                                               : http_response(204, "No Content", "", "", false));
    }, tls());
    route(server.port(), server.port());

    auto report = diagnose(setup(), "  https://diag.test///  ");
    ASSERT_TRUE(report) << report.error().message;
    EXPECT_EQ(report->at("platform"), "linux x86_64");
    EXPECT_EQ(report->at("appVersion"), "1.5.2");
    EXPECT_EQ(report->at("env"), Json::array());
    EXPECT_EQ(report->at("systemProxy"), Json::parse(R"([{"key":"asked for","value":"https://diag.test"}])"));
    EXPECT_TRUE(report->at("resolvedProxy").is_null());
    EXPECT_EQ(probe_names(*report), (std::vector<std::string> { "서버(기본 클라이언트)", "서버(프록시 없이)", "공인 IP 조회" }));

    auto const& probes = report->at("probes");
    EXPECT_EQ(probes[0].at("url"), std::string("https://diag.test") + PROBE_PATH);
    EXPECT_EQ(probes[0].at("ok"), true);
    EXPECT_EQ(probes[0].at("detail"), "HTTP 204 No Content");
    EXPECT_EQ(probes[2].at("url"), "https://ip.test/");
    EXPECT_EQ(probes[2].at("detail"), "HTTP 200 OK, 11 bytes");
    EXPECT_TRUE(probes[2].at("elapsedMs").is_number_unsigned());
    EXPECT_EQ(keys_of(*report), (std::vector<std::string> { "platform", "appVersion", "env", "systemProxy", "resolvedProxy", "probes" }));
    EXPECT_EQ(keys_of(probes[0]), (std::vector<std::string> { "name", "url", "ok", "detail", "elapsedMs" }));
    EXPECT_EQ(targets, (std::vector<std::string> { PROBE_PATH, PROBE_PATH, "/" }));
}

TEST_F(NetDiagnose, FailedProbesCarryTheirErrorAndTheOthersStillRun)
{
    struct Case {
        char const* name;
        std::function<std::unique_ptr<FakeServer>(SSL_CTX*)> server;
        std::string expected_detail_part;
    };
    Case const cases[] = {
        { "refused", [](SSL_CTX*) { return nullptr; }, "Couldn't connect to server" },
        { "untrusted certificate",
            [](SSL_CTX*) {
                static testing::TestAuthority stranger({ "diag.test" });
                return std::make_unique<FakeServer>(answer(http_response(200, "OK", "")), stranger.server_context());
            },
            "certificate" },
        { "not found", [](SSL_CTX* tls) { return std::make_unique<FakeServer>(answer(http_response(404, "Not Found", "nope")), tls); },
            "HTTP 404 Not Found, 4 bytes" },
        { "proxy authentication",
            [](SSL_CTX* tls) {
                return std::make_unique<FakeServer>(answer(http_response(407, "Proxy Authentication Required", "")), tls);
            },
            "HTTP 407 Proxy Authentication Required, 0 bytes" },
    };
    FakeServer ip(answer(http_response(200, "OK", "ip")), tls());
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto server = test.server(tls());
        route(server ? server->port() : FakeServer::closed_port(), ip.port());
        auto report = diagnose(setup(), "https://diag.test");
        ASSERT_TRUE(report);
        auto const& probes = report->at("probes");
        ASSERT_EQ(probes.size(), 3u);
        for (int i : { 0, 1 }) {
            EXPECT_EQ(probes[i].at("ok"), false);
            std::string detail = probes[i].at("detail");
            EXPECT_NE(detail.find(test.expected_detail_part), std::string::npos) << detail;
        }
        EXPECT_EQ(probes[2].at("ok"), true);
    }
}

TEST_F(NetDiagnose, ConnectionErrorsNameTheRequestAndTheCauseOnce)
{
    route(FakeServer::closed_port(), FakeServer::closed_port());
    auto report = diagnose(setup(), "https://diag.test");
    ASSERT_TRUE(report);
    std::string detail = report->at("probes")[0].at("detail");
    EXPECT_EQ(detail.rfind(std::string("error sending request for url (https://diag.test") + PROBE_PATH + ") \u2190 ", 0), 0u) << detail;
    std::string cause = "Couldn't connect to server";
    EXPECT_EQ(detail.find(cause), detail.size() - cause.size()) << "the repeated cause is left out: " << detail;
}

TEST_F(NetDiagnose, ASlowServerRunsIntoTheTimeLimit)
{
    FakeServer* self = nullptr;
    FakeServer held([&self](FakeRequest const&, FakeConnection& connection) {
        self->pause(std::chrono::seconds(5));
        connection.write(http_response(200, "OK", ""));
    }, tls());
    self = &held;
    route(held.port(), held.port());
    auto quick = setup();
    quick.timeout = std::chrono::milliseconds(300);
    auto report = diagnose(quick, "https://diag.test");
    ASSERT_TRUE(report);
    for (auto const& probe : report->at("probes")) {
        std::string detail = probe.at("detail");
        EXPECT_EQ(probe.at("ok"), false);
        EXPECT_NE(detail.find("Timeout was reached"), std::string::npos) << detail;
    }
}

TEST_F(NetDiagnose, ProbesThroughTheSystemProxyWithoutShowingItsCredentials)
{
    std::vector<FakeRequest> seen;
    FakeServer proxy([&](FakeRequest const& request, FakeConnection& connection) {
        seen.push_back(request);
        connection.write(http_response(200, "OK", "{}", "Via: 1.1 fake-proxy\r\nVia: 1.1 second\r\n"));
    });
    FakeServer ip(answer(http_response(200, "OK", "ip")), tls());
    route(FakeServer::closed_port(), ip.port());
    std::string proxy_url = "http://user:secret@127.0.0.1:" + std::to_string(proxy.port());

    auto report = diagnose(setup(proxy_url), "http://diag.test");
    ASSERT_TRUE(report);
    std::string masked = "http://***@127.0.0.1:" + std::to_string(proxy.port());
    EXPECT_EQ(report->at("resolvedProxy"), masked);
    EXPECT_EQ(probe_names(*report),
        (std::vector<std::string> { "서버(기본 클라이언트)", "서버(프록시 없이)", "서버(시스템 프록시 " + masked + ")", "공인 IP 조회" }));
    auto const& through_proxy = report->at("probes")[2];
    EXPECT_EQ(through_proxy.at("ok"), true);
    EXPECT_EQ(through_proxy.at("detail"), "HTTP 200 OK, 2 bytes (via: 1.1 fake-proxy)");
    ASSERT_EQ(seen.size(), 1u) << "only the system-proxy probe goes through the proxy";
    EXPECT_EQ(seen[0].target, std::string("http://diag.test") + PROBE_PATH);
    EXPECT_TRUE(seen[0].headers.count("proxy-authorization")) << "the credentials are still used";
}

TEST_F(NetDiagnose, LeavesOutAViaHeaderThatIsNotPlainAscii)
{
    FakeServer proxy(answer(http_response(200, "OK", "", "Via: 1.1 프록시\r\n", false)));
    FakeServer ip(answer(http_response(200, "OK", "ip")), tls());
    route(FakeServer::closed_port(), ip.port());
    auto report = diagnose(setup("http://127.0.0.1:" + std::to_string(proxy.port())), "http://diag.test");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->at("probes")[2].at("detail"), "HTTP 200 OK");
}

TEST_F(NetDiagnose, AnUnusableSystemProxyFailsOnlyItsOwnProbe)
{
    FakeServer server(answer(http_response(200, "OK", "")), tls());
    route(server.port(), server.port());
    auto report = diagnose(setup("ftp://p1:21"), "https://diag.test");
    ASSERT_TRUE(report);
    auto const& probes = report->at("probes");
    ASSERT_EQ(probes.size(), 4u);
    EXPECT_EQ(probes[2].at("ok"), false);
    EXPECT_EQ(probes[2].at("detail"), "클라이언트 생성 실패: invalid proxy address \u2190 unsupported proxy scheme: ftp");
    EXPECT_EQ(probes[3].at("ok"), true);
}

TEST_F(NetDiagnose, ListsSetProxyVariablesMaskedAndEmptyOnesToo)
{
    m_environment.set("HTTPS_PROXY", "");
    m_environment.set("http_proxy", "http://user:pw@127.0.0.1:9");
    m_environment.set("no_proxy", "localhost");
    FakeServer server(answer(http_response(200, "OK", "")), tls());
    route(server.port(), server.port());
    auto report = diagnose(setup(), "https://diag.test");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->at("env"), Json::parse(R"([{"key":"HTTPS_PROXY","value":""},)"
                                             R"({"key":"http_proxy","value":"http://***@127.0.0.1:9"},)"
                                             R"({"key":"no_proxy","value":"localhost"}])"));
    EXPECT_EQ(report->at("probes")[0].at("ok"), true) << "a blank HTTPS_PROXY is no proxy";
}

}
