/*
 * Asks an update server for a newer release and, on request, downloads its package, verifies it
 * and replaces the executable. build_updater_for_base turns the page's address into an endpoint,
 * and Updater::build parses the key and the running version once, so later calls can use them
 * without failing. check returns a release, which the caller hands to download_and_install.
 * Answers and packages are collected in memory under fixed size limits, and nothing is written
 * until the signature has been verified.
 */
#include "update/updater.h"

#include "host/command.h"
#include "host/net/http_client.h"
#include "host/net/status_reason.h"
#include "update/executable_install.h"
#include "update/update_endpoint.h"

namespace orvane::update {

namespace {

// Limits of 1 MiB for the release description and 1 GiB for the package.
constexpr size_t MAX_ANSWER_BYTES = 1 << 20;
constexpr size_t MAX_PACKAGE_BYTES = size_t(1) << 30;
constexpr std::chrono::seconds CHECK_TIMEOUT { 30 };

net::HttpClient updater_client(std::string const& version, std::chrono::milliseconds timeout)
{
    net::ClientOptions options;
    options.user_agent = "Orvane Note/" + version;
    options.timeout = timeout;
    // Set here although Updater::build tests the endpoint, because the package address comes from
    // the server's answer and does not pass that test.
    options.https_only = true;
    options.follow_redirects = true;
    // Proxies from the environment never fail to build a client.
    return *net::HttpClient::build(std::move(options));
}

// A member that is missing and one of another type give the same empty result, so callers decide
// whether that is an error.
std::optional<std::string> string_member(Json const& object, char const* name)
{
    auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

}

Result<Updater> Updater::build(UpdaterConfig config, std::string endpoint)
{
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    if (endpoint.rfind("https://", 0) != 0)
        return make_error("The configured updater endpoint must use a secure protocol like `https`.");
    auto key = parse_minisign_public_key(config.public_key);
    if (!key)
        return key.error();
    auto current = SemanticVersion::parse(config.current_version);
    if (!current)
        return make_error("the running version is not a semantic version: " + config.current_version);
    return Updater(std::move(config), std::move(endpoint), *key, std::move(*current));
}

Result<std::optional<Release>> Updater::check() const
{
    std::string answer;
    auto head = updater_client(m_config.current_version, CHECK_TIMEOUT)
                    .fetch(m_endpoint, [&](std::string_view piece, net::ResponseHead const&) -> std::optional<Error> {
                        // Tested before appending, so the collected answer cannot grow past the
                        // limit.
                        if (answer.size() + piece.size() > MAX_ANSWER_BYTES)
                            return make_error("the update server's answer is too large");
                        answer.append(piece);
                        return std::nullopt;
                    });
    if (!head)
        return head.error();
    // Must come before the general status test, which would accept 204 and go on to parse an empty
    // body.
    if (head->status == 204)
        return std::optional<Release>();
    if (head->status < 200 || head->status > 299)
        return make_error("the update server answered " + net::status_with_reason(head->status));

    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    auto release_json = Json::parse(answer, nullptr, false);
    if (release_json.is_discarded() || !release_json.is_object())
        return make_error("the update server's answer is not a JSON object");
    auto version_text = string_member(release_json, "version");
    if (!version_text)
        return make_error("the update server's answer has no version");
    auto version = SemanticVersion::parse(*version_text);
    if (!version)
        return make_error("the offered version is not a semantic version: " + *version_text);
    // Equal versions count as nothing newer, and so do older ones: a program at 1.2.0 is not
    // offered 1.2.0-beta.1 or 1.2.0+build.7.
    if (*version <= m_current)
        return std::optional<Release>();

    // The package fields may stand at the top level or under "platforms". Once "platforms" is an
    // object, only this build's entry counts, with no return to the top level. The version, date
    // and notes are read from the top level in both cases.
    Json const* entry = &release_json;
    if (auto platforms = release_json.find("platforms"); platforms != release_json.end() && platforms->is_object()) {
        auto platform = platforms->find(UPDATE_PLATFORM_KEY);
        if (platform == platforms->end() || !platform->is_object())
            return make_error(std::string("the release has no package for ") + UPDATE_PLATFORM_KEY);
        entry = &*platform;
    }
    auto url = string_member(*entry, "url");
    auto signature = string_member(*entry, "signature");
    if (!url || !signature)
        return make_error(std::string("the release has no package for ") + UPDATE_PLATFORM_KEY);

    Release release;
    release.version = *version_text;
    // A publication date that does not parse leaves the field empty and does not reject the
    // release.
    if (auto date = string_member(release_json, "pub_date"))
        release.date = parse_release_date(*date);
    release.notes = string_member(release_json, "notes");
    release.url = *url;
    release.signature = *signature;
    return std::optional(std::move(release));
}

Result<void> Updater::download_and_install(
    Release const& release, ChunkCallback const& on_chunk, std::function<void()> const& on_finish) const
{
    // Asked first, so an executable that cannot be replaced is reported before a large download
    // begins.
    if (auto replaceable = check_replaceable(m_config.executable); !replaceable)
        return replaceable.error();
    std::string package;
    auto head = updater_client(m_config.current_version, std::chrono::milliseconds(0))
                    .fetch(release.url, [&](std::string_view piece, net::ResponseHead const& response) -> std::optional<Error> {
                        if (package.size() + piece.size() > MAX_PACKAGE_BYTES)
                            return make_error("the update package is larger than 1 GiB");
                        package.append(piece);
                        on_chunk(piece.size(), response.content_length);
                        return std::nullopt;
                    });
    if (!head)
        return head.error();
    // Tested before the signature, so an error page is reported by its status and not as a package
    // that fails verification.
    if (head->status < 200 || head->status > 299)
        return make_error("Download request failed with status: " + net::status_with_reason(head->status));
    // Marks the end of the download only; verification and replacement can still fail after it.
    on_finish();

    // Nothing of the package touches the disk before its signature holds.
    if (auto verified = verify_minisign(package, release.signature, m_key); !verified)
        return verified.error();
    // Writes the same buffer that was just verified, with no second read in between.
    return replace_executable(m_config.executable, package);
}

Result<Updater> build_updater_for_base(UpdaterConfig const& config, std::string const& base)
{
    auto cleaned = clean_base(base);
    if (cleaned.empty())
        return make_error("업데이트 주소를 입력하세요");
    // A plain http address on the local host passes here, but Updater::build then refuses it with
    // its own message.
    if (cleaned.rfind("http://localhost", 0) != 0 && cleaned.rfind("http://127.0.0.1", 0) != 0 && cleaned.rfind("https://", 0) != 0)
        return make_error("업데이트 서버 주소는 https 여야 합니다");
    auto endpoint = update_endpoint(cleaned);
    // Checks the complete endpoint, so a fault in the host or port shows up before an updater is
    // built. The parsed address is not used further.
    if (auto address = net::check_url(endpoint); !address)
        return make_error("잘못된 서버 주소: " + address.error().message);
    return Updater::build(config, endpoint);
}

}
