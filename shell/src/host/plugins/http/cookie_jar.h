#pragma once

#include <filesystem>
#include <string>

#include <curl/curl.h>

#include "host/net/curl_handles.h"
#include "host/result.h"

namespace orvane::http {

// The one cookie jar of the page's requests: loaded from its file at start, shared by every handle
// attached to it, and written back whole when it changed. Used from one thread at a time.
class CookieJar {
public:
    // A missing or unreadable file starts an empty jar.
    explicit CookieJar(std::filesystem::path file);
    CookieJar(CookieJar const&) = delete;
    CookieJar& operator=(CookieJar const&) = delete;

    // Cookies the handle receives go into the jar, and the jar's cookies go out with its requests.
    void attach(CURL* easy) const;

    // Writes the file, readable by the owner alone, when the cookies differ from the last write.
    Result<void> save_if_changed();

private:
    std::string current_text() const;

    std::filesystem::path m_file;
    CurlShare m_share; // declared first, so it goes only after the last handle on it
    CurlEasy m_reader; // a handle on the jar, for loading and listing
    std::string m_saved_text;
};

}
