/*
 * Maps a command name to its function and runs it as a task. OWN_COMMANDS is the single table:
 * find_own_command scans it, is_own_command only reports a hit, and invoke_dispatcher hands the
 * row's call to the runtime with the row's choice of executor. Each row's lambda goes through
 * call_command, which takes the arguments, calls the function and converts its result to a
 * CommandAnswer. Tasks hold plain references to the app and the speech state, so both must outlive
 * the last task; the request is moved into the task that uses it.
 */
#include "lib/dispatcher.h"

#include "git_report/git_report.h"
#include "host/command_task.h"
#include "host/plugins/plugin_registry.h"
#include "lib/command_arguments.h"
#include "lib/commands/print_webview.h"
#include "lib/commands/save_binary_file.h"
#include "lib/commands/widget_update.h"
#include "media/gallery.h"
#include "netdiag/net_diagnose.h"
#include "oauth_loopback/oauth_loopback.h"
#include "stt/stt_commands.h"
#include "update/update_commands.h"
#include "vault/vault_commands.h"

namespace orvane {

namespace {

// The restarting commands answer only when they fail: on success the process is replaced first.
enum class Answers { Always, OnlyFailures };

// A row is constant data: the name views a string literal, and the lambda captures nothing, so it
// converts to a plain function pointer. A lambda with a capture would not fit here.
struct OwnCommand {
    std::string_view name;
    // A Blocking command can overlap a Serial one or another Blocking one, so whatever state it
    // shares needs its own protection; Serial commands never overlap each other.
    Runs runs;
    Answers answers;
    CommandAnswer (*call)(CommandCall const&);
};

// Empty tags: their types alone select the take overload, which wraps a reference to the live
// object instead of copying it.
constexpr AppHandle APP;
constexpr ManagedState STATE;
constexpr WholeRequest REQUEST;
// Keys match the page's spelling exactly, and arguments reach the function by position. In
// vault_rename, text("from") and text("to") are both strings, so swapping them would still compile
// and rename the wrong way round.
constexpr PageText text(std::string_view key) { return { key }; }
constexpr PageTextList texts(std::string_view key) { return { key }; }

// One row per command: its name, where it runs, and its arguments in declared order. The
// asynchronous commands are written as blocking calls (child processes, downloads, the
// microphone), so each runs on the blocking pool. So does the batch read, which touches no shared
// state: an import's next files are read while its last batch of rows is written.
constexpr OwnCommand OWN_COMMANDS[] = {
    { "vault_root", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_root, APP); } },
    { "vault_read", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_read, APP, text("rel")); } },
    { "vault_scan", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_scan, APP, OptionalPageText { "against" }); } },
    { "vault_write", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_write, APP, text("rel"), text("content"), OptionalPageObject { "index" }); } },
    { "vault_rename", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_rename, APP, text("from"), text("to")); } },
    { "vault_delete", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_delete, APP, text("rel")); } },
    { "vault_delete_dir", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_delete_dir, APP, text("rel")); } },
    { "vault_read_entries", Runs::Blocking, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_read_entries, APP, texts("rels")); } },
    { "vault_read_bytes", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_read_bytes, APP, text("rel")); } },
    { "vault_inspect_path", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_inspect_path, APP, text("path")); } },
    { "vault_location_info", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_location_info, APP); } },
    { "vault_change_location", Runs::Serial, Answers::OnlyFailures, [](CommandCall const& c) { return call_command(c, vault::vault_change_location, APP, text("path"), text("mode")); } },
    { "vault_reset_pending", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_reset_pending, APP); } },
    { "database_rebuild_notice", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::database_rebuild_notice, APP); } },
    { "vault_clear_reset_flag", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_clear_reset_flag, APP); } },
    { "vault_migrate_attachments", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_migrate_attachments, APP); } },
    { "vault_prune_empty_dirs", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_prune_empty_dirs, APP); } },
    { "vault_open_folder", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::vault_open_folder, APP); } },
    { "save_attachment", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, vault::save_attachment, APP, REQUEST); } },
    { "save_binary_file", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, commands::save_binary_file, text("path"), text("dataBase64")); } },
    { "widget_update", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, commands::widget_update, text("json")); } },
    { "print_webview", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, commands::print_webview, APP); } },
    { "oauth_loopback_start", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, oauth_loopback::oauth_loopback_start, APP, text("state")); } },
    { "git_report_commits", Runs::Blocking, Answers::Always, [](CommandCall const& c) { return call_command(c, git_report::git_report_commits, APP, text("url"), text("authorEmail"), text("sinceIso"), text("untilIso")); } },
    { "stt_rt_start", Runs::Blocking, Answers::Always, [](CommandCall const& c) { return call_command(c, stt::stt_rt_start, APP, STATE, text("apiKey"), text("model")); } },
    { "stt_rt_stop", Runs::Serial, Answers::Always, [](CommandCall const& c) { return call_command(c, stt::stt_rt_stop, STATE); } },
    { "net_diagnose", Runs::Blocking, Answers::Always, [](CommandCall const& c) { return call_command(c, netdiag::net_diagnose, APP, text("url")); } },
    { "update_check", Runs::Blocking, Answers::Always, [](CommandCall const& c) { return call_command(c, update::update_check, APP, text("base")); } },
    { "update_install", Runs::Blocking, Answers::Always, [](CommandCall const& c) { return call_command(c, update::update_install, APP, text("base")); } },
    { "update_restart", Runs::Serial, Answers::OnlyFailures, [](CommandCall const& c) { return call_command(c, update::update_restart, APP); } },
    { "save_gallery_image", Runs::Blocking, Answers::Always, [](CommandCall const& c) { return call_command(c, media::save_gallery_image, text("data_base64"), text("file_name")); } },
};

// Whole, case-sensitive names; comparing views checks the length first and allocates nothing.
OwnCommand const* find_own_command(std::string_view name)
{
    // The table has static storage, so the returned pointer stays valid for a task that runs long
    // after this lookup.
    for (auto const& command : OWN_COMMANDS) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

}

bool is_own_command(std::string_view name)
{
    return find_own_command(name) != nullptr;
}

bool invoke_dispatcher(App& app, stt::RtState& state, CommandRequest request, Responder responder)
{
    auto const* command = find_own_command(request.name);
    if (!command)
        return false;
    // Copied before request is moved into the lambda below. The arguments of one call are
    // evaluated in no fixed order, so reading request.name there could find an already emptied
    // string.
    std::string name = request.name;
    // The responder goes to run_command_task, which passes one back to the lambda; the inner
    // parameter hides the outer, moved-from responder.
    run_command_task(app.runtime(), command->runs, std::move(name), std::move(responder),
        [&app, &state, command, request = std::move(request)](Responder const& responder) {
            // The CommandCall only holds references and lasts until call returns. It points at the
            // request stored in this lambda, so a function given REQUEST must not keep that
            // reference after returning.
            auto answer = command->call({ app, state, request });
            // A successful update_restart stays silent here, while vault_change_location without a
            // path still sends its "missing required key" error to the page.
            if (command->answers == Answers::OnlyFailures && answer.kind != CommandAnswer::Kind::Error)
                return;
            responder.answer(std::move(answer));
        });
    // True means the call was accepted, not that it succeeded: even a missing argument is reported
    // through the responder.
    return true;
}

}
