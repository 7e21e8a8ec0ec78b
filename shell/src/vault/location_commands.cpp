/*
 * Answers where the vault lies, judges a folder as a new place for it, and moves or switches the
 * vault there. Two files in the data directory carry the state over a restart: the pointer, which
 * names a root other than the default, and the reset marker, whose presence means a reset is
 * pending. vault_change_location checks the target, copies the vault or sets the marker, changes
 * the pointer and restarts; if it is still running afterwards, it takes the pointer and marker
 * back. The marker is also set by mark_database_rebuild, read by database_rebuild_notice and
 * removed by vault_clear_reset_flag.
 */
#include <cerrno>
#include <optional>
#include <string>

#include <unistd.h>

#include "host/atomic_write.h"
#include "host/url_codec.h"
#include "vault/file_read.h"
#include "vault/folder_copy.h"
#include "vault/system_text.h"
#include "vault/vault_commands.h"
#include "vault/vault_location.h"
#include "vault/vault_root.h"
#include "vault/vault_write.h"

namespace orvane::vault {

namespace {

constexpr char const* RESET_MARKER_NAME = "vault-reset.flag";
constexpr char const* DAMAGED_DATABASE_KEY = "damaged_database";

// File names on Linux can be arbitrary bytes, while JSON text must be UTF-8. The result is for
// display; file operations keep using the original path.
std::string display_text(std::filesystem::path const& path) { return sanitize_utf8(path.string()); }

bool is_folder(std::filesystem::path const& path)
{
    // The error_code overload does not throw on a file system error; a path that cannot be
    // examined counts as no folder.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool path_exists(std::filesystem::path const& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Content is "1" for a switch; a rebuild after a damaged database names the file kept aside.
Result<void> write_reset_marker(std::filesystem::path const& data_dir, std::string const& content = "1")
{
    std::error_code error;
    // The data directory may not exist yet. One that already exists is no error.
    std::filesystem::create_directories(data_dir, error);
    if (error)
        return make_error("리셋 마커 생성 실패: " + error.message());
    if (auto failure = write_file_atomically(data_dir / RESET_MARKER_NAME, content))
        return make_error("리셋 마커 생성 실패: " + failure->cause);
    return {};
}

void remove_reset_marker(std::filesystem::path const& data_dir) { ::unlink((data_dir / RESET_MARKER_NAME).c_str()); }

// Writes the pointer to the target, or removes it when the target is the default root.
Result<void> point_at(std::filesystem::path const& data_dir, std::filesystem::path const& target)
{
    // Both sides must be in normalized form to compare; callers pass a target that is already
    // normalized.
    if (same_vault_path(target, normalize_vault_path(default_vault_root(data_dir)))) {
        // ENOENT means there was no pointer, which already selects the default root.
        if (::unlink((data_dir / POINTER_FILE_NAME).c_str()) != 0 && errno != ENOENT)
            return make_error("vault 포인터 삭제 실패: " + system_text(errno));
        return {};
    }
    Json pointer = Json::object();
    // dump() throws on text that is not UTF-8, so the target has to be checked before it gets
    // here, as vault_change_location does.
    pointer["path"] = target.string();
    auto written = write_vault_file(data_dir, POINTER_FILE_NAME, pointer.dump());
    if (!written)
        return written.error();
    return {};
}

std::optional<std::string> read_pointer(std::filesystem::path const& data_dir)
{
    std::string bytes;
    // The raw bytes are kept rather than the parsed path, so that restore_pointer can write back
    // exactly what was there.
    if (read_whole_file(data_dir / POINTER_FILE_NAME, bytes) != 0)
        return std::nullopt;
    return bytes;
}

// Puts the pointer back as it was before a change that could not restart the program.
void restore_pointer(std::filesystem::path const& data_dir, std::optional<std::string> const& previous)
{
    // No previous content means the default root was in use, so the new pointer is removed.
    // Results are ignored because the caller is already reporting the failure that led here.
    if (previous)
        (void)write_vault_file(data_dir, POINTER_FILE_NAME, *previous);
    else
        ::unlink((data_dir / POINTER_FILE_NAME).c_str());
}

}

Result<Json> vault_location_info(App& app)
{
    auto places = locate_vault(app.paths());
    if (!places)
        return places.error();
    auto const& data_dir = places->data_dir;
    auto current = normalize_vault_path(places->root);
    auto default_root = normalize_vault_path(default_vault_root(data_dir));
    Json location = Json::object();
    location["path"] = display_text(current);
    location["default_path"] = display_text(default_root);
    location["is_default"] = same_vault_path(current, default_root);
    return location;
}

Result<Json> vault_inspect_path(App& app, std::string const& path)
{
    auto root = resolve_vault_root(app.paths());
    if (!root)
        return root.error();
    auto current = normalize_vault_path(*root);
    auto candidate = normalize_vault_path(path);
    bool const same = same_vault_path(candidate, current);
    bool const folder = is_folder(candidate);
    Json inspection = Json::object();
    inspection["path"] = display_text(candidate);
    inspection["exists"] = folder;
    // A path that exists but is not a folder is never reported as writable, whatever the probe
    // says. One that does not exist yet can be.
    inspection["writable"] = probe_writable(candidate) && (folder || !path_exists(candidate));
    inspection["empty"] = dir_is_empty(candidate);
    inspection["is_orvane_vault"] = looks_like_vault(candidate);
    inspection["note_count"] = count_notes_recursive(candidate / "notes");
    inspection["same_as_current"] = same;
    // Overlap counts in both directions: with the vault at /data/vault, both /data and
    // /data/vault/notes overlap it. The current folder itself is reported by same_as_current
    // instead.
    inspection["overlaps_current"] = !same && (lies_within(candidate, current) || lies_within(current, candidate));
    return inspection;
}

Result<Json> vault_change_location(App& app, std::string const& path, std::string const& mode)
{
    auto places = locate_vault(app.paths());
    if (!places)
        return places.error();
    auto const& data_dir = places->data_dir;
    auto current = normalize_vault_path(places->root);
    auto target = normalize_vault_path(path);

    if (same_vault_path(target, current))
        return make_error("이미 사용 중인 위치입니다");
    // Nesting is refused before anything is written; otherwise a move could copy the vault into
    // itself.
    if (lies_within(target, current) || lies_within(current, target))
        return make_error("현재 vault와 겹치는 경로는 사용할 수 없습니다");
    if (path_exists(target) && !is_folder(target))
        return make_error("폴더가 아닙니다");
    if (!probe_writable(target))
        return make_error("쓰기 권한이 없는 위치입니다");
    // The pointer is JSON text; a name that is not UTF-8 could not be stored as it is.
    if (!is_valid_utf8(target.string()))
        return make_error("vault 경로를 저장할 수 없습니다: UTF-8이 아닌 이름입니다");

    // Remembers whether this call set the marker, so that the failure paths below remove it only
    // then. A move sets none.
    bool wrote_marker = false;
    if (mode == "move") {
        // Requiring an empty folder keeps the copy from mixing with or overwriting files already
        // there.
        if (!dir_is_empty(target))
            return make_error("이전(복사)하려면 빈 폴더를 선택해야 합니다");
        if (auto copied = copy_vault_to(current, target); !copied)
            return copied.error();
    } else if (mode == "switch") {
        if (!dir_is_empty(target) && !looks_like_vault(target))
            return make_error("빈 폴더 또는 기존 Orvane Note vault 폴더만 선택할 수 있습니다");
        // The marker is set before the pointer changes, so the new root is never selected by a
        // switch without a pending reset.
        if (auto marked = write_reset_marker(data_dir); !marked)
            return marked.error();
        wrote_marker = true;
    } else {
        return make_error("잘못된 모드: " + mode);
    }

    // Has to be read before point_at overwrites or deletes the pointer. Up to this step a failed
    // check, copy or marker leaves the pointer untouched.
    auto previous_pointer = read_pointer(data_dir);
    if (auto pointed = point_at(data_dir, target); !pointed) {
        if (wrote_marker)
            remove_reset_marker(data_dir);
        return pointed.error();
    }
    Error restart_failure = app.restart();
    // Still running: the restart failed, so this program keeps its vault and so must the pointer.
    restore_pointer(data_dir, previous_pointer);
    if (wrote_marker)
        remove_reset_marker(data_dir);
    return restart_failure;
}

Result<Json> vault_reset_pending(App& app)
{
    auto data_dir = app_data_dir(app.paths());
    if (!data_dir)
        return data_dir.error();
    // Only presence counts, so the marker of a switch and that of a database rebuild both answer
    // true.
    return Json(path_exists(*data_dir / RESET_MARKER_NAME));
}

Result<void> mark_database_rebuild(App& app, std::filesystem::path const& damaged)
{
    auto data_dir = app_data_dir(app.paths());
    if (!data_dir)
        return data_dir.error();
    return write_reset_marker(*data_dir, Json { { DAMAGED_DATABASE_KEY, damaged.string() } }.dump());
}

Result<Json> database_rebuild_notice(App& app)
{
    auto data_dir = app_data_dir(app.paths());
    if (!data_dir)
        return data_dir.error();
    std::string content;
    // No readable marker means there is nothing to tell, which is answered as null and not as an
    // error.
    if (read_whole_file(*data_dir / RESET_MARKER_NAME, content) != 0)
        return Json(nullptr);
    // A switch's "1" tells of no damaged database.
    auto marker = Json::parse(content, nullptr, false);
    // With exceptions turned off, text that is not JSON parses to a discarded value, for which
    // is_object() is false. The content "1" parses to a number and stops at the same test. The key
    // is looked up only once the value is known to be an object.
    if (!marker.is_object() || !marker.contains(DAMAGED_DATABASE_KEY) || !marker[DAMAGED_DATABASE_KEY].is_string())
        return Json(nullptr);
    return Json { { "damaged_file", sanitize_utf8(marker[DAMAGED_DATABASE_KEY].get<std::string>()) } };
}

Result<Json> vault_clear_reset_flag(App& app)
{
    auto data_dir = app_data_dir(app.paths());
    if (!data_dir)
        return data_dir.error();
    // A marker that is already gone counts as cleared, so the command can be repeated.
    if (::unlink((*data_dir / RESET_MARKER_NAME).c_str()) != 0 && errno != ENOENT)
        return make_error("리셋 마커 삭제 실패: " + system_text(errno));
    return Json(nullptr);
}

}
