/*
 * Answers each vault command defined here with one and the same error, whose text says that the
 * vault feature is not implemented yet. The parameters are unnamed because nothing reads them, and
 * no file, database or app state is touched.
 */
#include "vault/vault_commands.h"

namespace orvane::vault {

namespace {

// Returns a plain Error, which converts to a failed Result of whatever value type a command
// declares. That is why it serves the commands that answer JSON as well as vault_read_bytes, which
// answers a string.
Error not_built() { return make_error("볼트 기능은 아직 구현되지 않았습니다"); }

}

Result<Json> vault_root(App&) { return not_built(); }
Result<Json> vault_read(App&, std::string const&) { return not_built(); }
Result<Json> vault_scan(App&) { return not_built(); }
Result<Json> vault_write(App&, std::string const&, std::string const&) { return not_built(); }
Result<Json> vault_rename(App&, std::string const&, std::string const&) { return not_built(); }
Result<Json> vault_delete(App&, std::string const&) { return not_built(); }
Result<Json> vault_delete_dir(App&, std::string const&) { return not_built(); }
Result<Json> vault_read_entries(App&, std::vector<std::string> const&) { return not_built(); }
Result<std::string> vault_read_bytes(App&, std::string const&) { return not_built(); }
Result<Json> vault_inspect_path(App&, std::string const&) { return not_built(); }
Result<Json> vault_location_info(App&) { return not_built(); }
Result<Json> vault_change_location(App&, std::string const&, std::string const&) { return not_built(); }
Result<Json> vault_reset_pending(App&) { return not_built(); }
Result<Json> vault_clear_reset_flag(App&) { return not_built(); }
Result<Json> vault_migrate_attachments(App&) { return not_built(); }
Result<Json> vault_prune_empty_dirs(App&) { return not_built(); }
Result<Json> vault_open_folder(App&) { return not_built(); }
Result<Json> save_attachment(App&, CommandRequest const&) { return not_built(); }

}
