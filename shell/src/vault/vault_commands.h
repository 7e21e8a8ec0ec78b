#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/command.h"
#include "host/result.h"

// The vault commands as the dispatcher calls them, after it has taken their page arguments.
// Values are the JSON answers; errors are the Korean texts the page sees.
namespace orvane::vault {

Result<Json> vault_root(App& app);
Result<Json> vault_read(App& app, std::string const& rel);
// Every file with its time and size. With `against` "vault_index" only what differs from that
// table: `changed`, the files without a row or with another time or size, and `missing`, the
// indexed paths without a file; so the whole listing and the whole index never reach the page.
Result<Json> vault_scan(App& app, std::optional<std::string> const& against = std::nullopt);
// With `index` (see IndexRecord) the file's vault_index row lands with it, and a file it replaces
// goes with its row.
Result<Json> vault_write(App& app, std::string const& rel, std::string const& content, std::optional<Json> const& index = std::nullopt);
Result<Json> vault_rename(App& app, std::string const& from, std::string const& to);
Result<Json> vault_delete(App& app, std::string const& rel);
Result<Json> vault_delete_dir(App& app, std::string const& rel);
// In the order of rels: each file's time, size, SHA-256 and text, or nothing when it does not exist,
// answered raw (see EntriesAnswer). Fails whole when any file cannot be read as UTF-8 text.
Result<std::string> vault_read_entries(App& app, std::vector<std::string> const& rels);
// The code of the failure to read a folder as a file: the watcher reports new folders too, and the
// page tells them from unreadable files by it.
inline constexpr char const* NOT_A_FILE = "not_a_file";
// The file's bytes, answered raw.
Result<std::string> vault_read_bytes(App& app, std::string const& rel);
Result<Json> vault_inspect_path(App& app, std::string const& path);
Result<Json> vault_location_info(App& app);
// Restarts the program on success, so it answers only failures.
Result<Json> vault_change_location(App& app, std::string const& path, std::string const& mode);
Result<Json> vault_reset_pending(App& app);
// Sets the reset marker after a damaged database was made anew, so that the page empties what the
// database derived from the vault and reads the vault in again at its start. The marker keeps the
// damaged file's new name for the page to tell the user.
Result<void> mark_database_rebuild(App& app, std::filesystem::path const& damaged);
// While the reset after a damaged database is pending: an object whose `damaged_file` names where
// the damaged file was kept; null otherwise (no reset, or one of a vault switch).
Result<Json> database_rebuild_notice(App& app);
Result<Json> vault_clear_reset_flag(App& app);
Result<Json> vault_migrate_attachments(App& app);
Result<Json> vault_prune_empty_dirs(App& app);
Result<Json> vault_open_folder(App& app);
// Reads its own payload: raw bytes with the "rel-path" header, or JSON with rel_path and data_base64.
Result<Json> save_attachment(App& app, CommandRequest const& request);

}
