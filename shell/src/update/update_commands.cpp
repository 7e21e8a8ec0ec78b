/*
 * Answers the page's update commands by checking the server and, for an install, downloading and
 * replacing the executable. The command entry points add the compiled configuration and the app's
 * event hub, then hand over to functions that take these as arguments. Checking and installing
 * both go through build_and_check, so an install makes its own request and does not depend on an
 * earlier check. Download progress leaves as events while the install call is still running.
 */
#include "update/update_commands.h"

#include <atomic>
#include <chrono>

#include "host/compiled_config.h"
#include "update/executable_install.h"

namespace orvane::update {

namespace {

constexpr char const* PROGRESS_EVENT = "update:download-progress";
constexpr std::chrono::milliseconds PROGRESS_INTERVAL { 200 };

// Keeps the updater next to the release it found, because the install step needs both. An empty
// release means there is nothing newer.
struct CheckedUpdater {
    Updater updater;
    std::optional<Release> release;
};

// Nothing survives between commands, so each one builds its updater and checks afresh.
Result<CheckedUpdater> build_and_check(UpdaterConfig const& config, std::string const& base)
{
    // Errors from building are passed on as they are, since they already carry text for the page;
    // only errors from the check get a prefix.
    auto updater = build_updater_for_base(config, base);
    if (!updater)
        return updater.error();
    auto release = updater->check();
    if (!release)
        return make_error("업데이트 확인 실패: " + release.error().message);
    return CheckedUpdater { std::move(*updater), std::move(*release) };
}

Json optional_text(std::optional<std::string> const& text) { return text ? Json(*text) : Json(nullptr); }

// Counts the downloaded bytes and emits progress at most every 200 ms.
class DownloadProgress {
public:
    // The clock starts at construction, so a download that ends within 200 ms sends just the final
    // event.
    explicit DownloadProgress(EventHub& events)
        : m_events(events)
        , m_last_emit(std::chrono::steady_clock::now())
    {
    }

    void on_chunk(size_t length, std::optional<uint64_t> content_length)
    {
        // fetch_add returns the count before the addition, so the length is added again to get the
        // new total. Only this counter is atomic; m_total and m_last_emit are plain fields, so
        // calls to on_chunk must not overlap.
        uint64_t downloaded = m_downloaded.fetch_add(length) + length;
        if (content_length)
            m_total = *content_length;
        auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration_cast<std::chrono::milliseconds>(now - m_last_emit) >= PROGRESS_INTERVAL) {
            m_last_emit = now;
            emit(downloaded, content_length);
        }
    }

    // Reports the bytes that arrived after the last timed event. An m_total of zero stands for a
    // length that was not declared and is sent as null.
    void emit_final() { emit(m_downloaded.load(), m_total ? std::optional(m_total) : std::nullopt); }

private:
    void emit(uint64_t downloaded, std::optional<uint64_t> total)
    {
        try {
            m_events.emit(PROGRESS_EVENT, { { "downloaded", downloaded }, { "total", total ? Json(*total) : Json(nullptr) } });
        } catch (...) {
            // A page that cannot hear the progress does not stop the install.
        }
    }

    EventHub& m_events;
    std::atomic<uint64_t> m_downloaded { 0 };
    uint64_t m_total { 0 };
    std::chrono::steady_clock::time_point m_last_emit;
};

}

UpdaterConfig compiled_updater_config()
{
    auto const& config = compiled_config();
    UpdaterConfig updater;
    // at() throws when a key is missing and get() when the value is not a string, so a faulty
    // compiled configuration surfaces as an exception, not as an error result.
    updater.public_key = config.at("plugins").at("updater").at("pubkey").get<std::string>();
    updater.current_version = config.at("version").get<std::string>();
    updater.executable = running_executable();
    return updater;
}

Result<Json> check_update(UpdaterConfig const& config, std::string const& base)
{
    auto checked = build_and_check(config, base);
    if (!checked)
        return checked.error();
    // Both answers carry the same four keys. A date that is missing and one that could not be
    // parsed both appear as null.
    if (!checked->release)
        return Json { { "available", false }, { "version", nullptr }, { "date", nullptr }, { "body", nullptr } };
    auto const& found = *checked->release;
    return Json { { "available", true }, { "version", found.version },
        { "date", found.date ? Json(format_release_date(*found.date)) : Json(nullptr) }, { "body", optional_text(found.notes) } };
}

Result<Json> install_update(UpdaterConfig const& config, std::string const& base, EventHub& events)
{
    auto checked = build_and_check(config, base);
    if (!checked)
        return checked.error();
    // Finding nothing newer is an error here, while check_update reports it as a normal answer.
    if (!checked->release)
        return make_error("이미 최신 버전입니다");

    DownloadProgress progress(events);
    auto installed = checked->updater.download_and_install(
        *checked->release, [&](size_t length, std::optional<uint64_t> total) { progress.on_chunk(length, total); }, [] {});
    if (!installed)
        return make_error("업데이트 설치 실패: " + installed.error().message);
    // Sent only after the executable has been replaced, so a failed install ends without this
    // event.
    progress.emit_final();
    return Json(nullptr);
}

Result<Json> update_check(App&, std::string const& base) { return check_update(compiled_updater_config(), base); }

Result<Json> update_install(App& app, std::string const& base)
{
    return install_update(compiled_updater_config(), base, app.events());
}

Result<Json> update_restart(App& app) { return app.restart_into(running_executable()); }

}
