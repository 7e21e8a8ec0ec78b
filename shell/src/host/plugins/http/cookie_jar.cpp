/*
 * Keeps cookies in a curl share that request handles join, and mirrors them to a Netscape-format
 * file. A private handle on the same share loads the file and lists the jar, and saving compares
 * that listing with the last one saved.
 */
#include "host/plugins/http/cookie_jar.h"

#include <system_error>

#include "host/atomic_write.h"

namespace orvane::http {

namespace {

constexpr char const* FILE_HEADER = "# Netscape HTTP Cookie File\n";

}

CookieJar::CookieJar(std::filesystem::path file)
    : m_file(std::move(file))
    , m_share(curl_share_init())
    , m_reader(curl_easy_init())
{
    curl_share_setopt(m_share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    // The reader must join the share before RELOAD, which reads the file at once without a
    // transfer, so that the loaded cookies land in the shared jar.
    attach(m_reader.get());
    std::error_code error;
    if (std::filesystem::exists(m_file, error)) {
        curl_easy_setopt(m_reader.get(), CURLOPT_COOKIEFILE, m_file.c_str());
        curl_easy_setopt(m_reader.get(), CURLOPT_COOKIELIST, "RELOAD");
    }
    // The baseline is curl's listing, not the file's text, so differences of layout alone cause no
    // write.
    m_saved_text = current_text();
}

void CookieJar::attach(CURL* easy) const
{
    curl_easy_setopt(easy, CURLOPT_SHARE, m_share.get());
    // An empty name switches the cookie engine on without reading a file.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
}

std::string CookieJar::current_text() const
{
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(m_reader.get(), CURLINFO_COOKIELIST, &cookies) != CURLE_OK)
        return {};
    CurlList owned(cookies);
    std::string text = FILE_HEADER;
    for (auto* line = owned.get(); line; line = line->next)
        text.append(line->data).push_back('\n');
    return text;
}

Result<void> CookieJar::save_if_changed()
{
    auto text = current_text();
    if (text == m_saved_text)
        return {};
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    if (auto failure = write_file_atomically(m_file, text, AtomicWriteOptions { {}, ExistingTarget::Replace, 0600 }))
        return make_error("cannot save the cookies: " + failure->cause);
    // Updated only after a successful write, so after a failure the next call still sees the
    // difference.
    m_saved_text = std::move(text);
    return {};
}

}
