/*
 * Drives a real Router in process and hands its answers back as plain return values. command()
 * shapes a JSON POST from a command name and payload and passes it to send(), which waits for the
 * router's callback. Each harness has its own temporary folder for the App's data and config, so
 * tests don't see each other's state.
 */
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "host/app.h"
#include "host/assets/asset_lookup.h"
#include "host/router.h"

namespace orvane::testing {

// A temporary folder that removes itself.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        // mkdtemp writes the chosen name over the six X's, so it needs a mutable buffer; m_path
        // copies the result before pattern goes away.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-authority-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        // The overload with an error_code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The real router over the embedded assets, as the window transport sees it (no token), with the
// main window's compiled-in authority and an App in temporary folders.
class RouterHarness {
public:
    static constexpr char const* OWN_ORIGIN = "orvane://localhost";

    RouterHarness()
        : m_app(AppPaths { m_folder.path() / "data", m_folder.path() / "config", m_folder.path() / "data" })
        , m_assets(embedded_assets(), std::nullopt)
        , m_router(m_app, m_assets, CommandAuthority::for_main_window(), RequestGuard { std::nullopt, "localhost", OWN_ORIGIN })
    {
    }

    App& app() { return m_app; }
    Router& router() { return m_router; }
    std::filesystem::path const& folder() const { return m_folder.path(); }

    HttpResponse send(std::string method, std::string target, Headers headers = {}, std::string body = {})
    {
        HttpRequest request { std::move(method), std::move(target), std::move(headers), std::move(body) };
        // emplace keeps a host the caller passed, so a test can send a foreign one.
        request.headers.emplace("host", "localhost");
        std::promise<HttpResponse> answered;
        auto answer = answered.get_future();
        m_router.handle(std::move(request), [&answered](HttpResponse response) { answered.set_value(std::move(response)); });
        if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer within 10 s";
            return { 0, {}, {}, {} };
        }
        return answer.get();
    }

    // A command as the bridge posts it, from our own page unless origin says otherwise.
    HttpResponse command(std::string const& name, Json const& payload = Json::object(), std::string origin = OWN_ORIGIN)
    {
        return send("POST", std::string(IPC_PREFIX) + encode(name), { { "content-type", "application/json" }, { "origin", origin } }, payload.dump());
    }

    static std::string encode(std::string const& text)
    {
        static char const* const HEX = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out.push_back(static_cast<char>(c));
            } else {
                // A space (0x20) becomes %20: the high nibble indexes 2, the low one 0. The
                // unsigned char in the loop keeps bytes above 127 from giving a negative index.
                out.push_back('%');
                out.push_back(HEX[c >> 4]);
                out.push_back(HEX[c & 15]);
            }
        }
        return out;
    }

private:
    // The order matters: the folder comes before the App that uses it, the router is built on the
    // App and the assets, and destruction runs in reverse, so the folder goes last.
    TemporaryFolder m_folder;
    App m_app;
    AssetLookup m_assets;
    Router m_router;
};

}
