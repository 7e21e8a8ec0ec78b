// Window mode against a bare WebKitGTK window, each start in a fresh process under a virtual display:
// start to the home screen painted over a vault of 10,000 notes (reference: start to a bare page
// painted), the whole tree's memory (PSS of the shell and its WebKit processes, reference: the bare
// window's tree), a small bridge call (reference: a bare script message with reply answered at once,
// in the same view) and the cold import of that vault, a start into a new database (reference: the
// same files read, hashed and inserted into SQLite straight from Node).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include "lib/run.h"
#include "support/bench_home.h"
#include "support/child_process.h"
#include "support/median.h"
#include "support/process_figures.h"
#include "support/virtual_display.h"

namespace fs = std::filesystem;
using orvane::bench::median;
using orvane::bench::monotonic_ms;

namespace {

constexpr int RUNS = 9;
constexpr int IMPORT_RUNS = 3;
constexpr int FOLDERS = 200;
constexpr int NOTES_PER_FOLDER = 50;
constexpr int BRIDGE_CALLS = 2000;

// ---- Child side: a GLib timer polls the page until it reports what the run waits for. ----

// The process and everything it started (the web and network processes, and any sandbox between).
long tree_pss_kib(pid_t root)
{
    std::map<pid_t, std::vector<pid_t>> children;
    for (auto const& entry : fs::directory_iterator("/proc")) {
        pid_t pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 2));
        char state;
        pid_t parent;
        rest >> state >> parent;
        children[parent].push_back(pid);
    }
    long total = 0;
    std::vector<pid_t> pending { root };
    while (!pending.empty()) {
        pid_t pid = pending.back();
        pending.pop_back();
        total += orvane::bench::smaps_rollup_kib(pid, "Pss");
        for (pid_t child : children[pid])
            pending.push_back(child);
    }
    return total;
}

enum class Measure { Start, Bridge, Import };

struct Probe {
    char const* ready_script; // an async function body answering true once the run's goal shows
    Measure measure;
    WebKitWebView* view { nullptr };
    bool asking { false };
    bool reported { false };
};

WebKitWebView* find_view()
{
    GList* windows = gtk_window_list_toplevels();
    WebKitWebView* found = nullptr;
    for (GList* it = windows; it && !found; it = it->next) {
        GtkWidget* child = GTK_IS_BIN(it->data) ? gtk_bin_get_child(GTK_BIN(it->data)) : nullptr;
        if (child && WEBKIT_IS_WEB_VIEW(child))
            found = WEBKIT_WEB_VIEW(child);
    }
    g_list_free(windows);
    return found;
}

// WebKit coarsens the page's clock to whole milliseconds, too coarse for a p99, so the shell's side
// times the calls: the page sends each call as soon as the one before settled, so the time between
// two calls' arrivals is one whole round trip, from page to shell and back.
enum class CallKind { Floor, Small, Serial, Other };

struct Arrival {
    CallKind kind;
    double at_ms;
};

std::vector<Arrival> arrivals;

gboolean note_arrival(GSignalInvocationHint* hint, guint, GValue const* values, gpointer)
{
    double at_ms = monotonic_ms();
    auto kind = CallKind::Other;
    if (hint->detail == g_quark_from_static_string("benchFloor")) {
        kind = CallKind::Floor;
    } else {
        // A call is an object with its command in "cmd", or one string "<command>\n<body>".
        auto* message = JSC_VALUE(g_value_get_object(&values[1]));
        bool const joined = jsc_value_is_string(message);
        JSCValue* command = joined ? JSC_VALUE(g_object_ref(message)) : jsc_value_object_get_property(message, "cmd");
        char* text = jsc_value_to_string(command);
        std::string_view name(text);
        if (joined)
            name = name.substr(0, name.find('\n'));
        if (name == "plugin:app|version")
            kind = CallKind::Small;
        else if (name == "vault_root")
            kind = CallKind::Serial;
        g_free(text);
        g_object_unref(command);
    }
    arrivals.push_back({ kind, at_ms });
    return TRUE;
}

// Round trips of one kind: between arrivals of that kind with nothing else in between.
std::string round_trip_figures(CallKind kind)
{
    std::vector<double> trips;
    for (size_t i = 1; i < arrivals.size(); i++) {
        if (arrivals[i - 1].kind == kind && arrivals[i].kind == kind)
            trips.push_back(arrivals[i].at_ms - arrivals[i - 1].at_ms);
    }
    std::sort(trips.begin(), trips.end());
    double sum = 0;
    for (double trip : trips)
        sum += trip;
    char text[96];
    std::snprintf(text, sizeof text, "{\"mean\":%.6f,\"p99\":%.6f}", sum / trips.size(), trips[trips.size() * 99 / 100]);
    return text;
}

double clock_resolution_ms()
{
    timespec resolution {};
    clock_getres(CLOCK_MONOTONIC, &resolution);
    return resolution.tv_sec * 1e3 + resolution.tv_nsec / 1e6;
}

// The floor of a bridge call: a script message answered at once with its own value. Every call's
// arrival is noted before any handler runs.
void register_floor(WebKitWebView* view)
{
    g_signal_add_emission_hook(g_signal_lookup("script-message-with-reply-received", WEBKIT_TYPE_USER_CONTENT_MANAGER), 0,
        note_arrival, nullptr, nullptr);
    auto* manager = webkit_web_view_get_user_content_manager(view);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "benchFloor", nullptr);
    g_signal_connect(manager, "script-message-with-reply-received::benchFloor",
        G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) -> gboolean {
            webkit_script_message_reply_return_value(reply, message);
            return TRUE;
        }),
        nullptr);
}

char const* const BRIDGE_SCRIPT = R"(
    const floor = (value) => window.webkit.messageHandlers.benchFloor.postMessage(value);
    const small = () => window.__ORVANE__.invoke('plugin:app|version');
    // A small command that goes through the serial executor, where most of the page's calls run.
    const serial = () => window.__ORVANE__.invoke('vault_root');
    for (let i = 0; i < 50; i++) { await floor({ cmd: 'x', body: '{}' }); await small(); await serial(); }
    // Blocks taken in turn, so that a busy moment of the machine falls on both.
    for (let block = 0; block < calls / 100; block++) {
        for (const call of [() => floor({ cmd: 'plugin:app|version', headers: {}, body: '{}' }), small, serial]) {
            for (let i = 0; i < 100; i++) await call();
        }
    }
    return true;
)";

char const* const RECONCILE_SCRIPT = "return performance.getEntriesByName('vault-reconcile')[0].duration;";

// Runs an async function body in the page; then prints the run's figures from its result, and exits.
void run_script_then_exit(WebKitWebView* view, char const* script, GVariant* arguments, void (*print)(JSCValue*))
{
    webkit_web_view_call_async_javascript_function(view, script, -1, arguments, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer print) {
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
            if (!value) {
                std::fprintf(stderr, "page script failed: %s\n", error ? error->message : "?");
                _exit(1);
            }
            reinterpret_cast<void (*)(JSCValue*)>(print)(value);
            std::fflush(stdout);
            _exit(0);
        },
        reinterpret_cast<gpointer>(print));
}

void print_bridge_figures(JSCValue*)
{
    std::printf("bridge {\"floor\":%s,\"small\":%s,\"serial\":%s,\"resolution\":%.6f}\n", round_trip_figures(CallKind::Floor).c_str(),
        round_trip_figures(CallKind::Small).c_str(), round_trip_figures(CallKind::Serial).c_str(), clock_resolution_ms());
}

void print_reconcile_ms(JSCValue* duration)
{
    std::printf("reconcile %.3f\n", jsc_value_to_double(duration));
}

void report_and_exit(Probe& probe)
{
    probe.reported = true;
    std::printf("painted %.3f\n", monotonic_ms());
    std::printf("pss_kib %ld\n", tree_pss_kib(getpid()));
    std::fflush(stdout);
    if (probe.measure == Measure::Bridge)
        run_script_then_exit(probe.view, BRIDGE_SCRIPT, g_variant_new_parsed("{'calls': <%i>}", BRIDGE_CALLS), print_bridge_figures);
    else if (probe.measure == Measure::Import)
        run_script_then_exit(probe.view, RECONCILE_SCRIPT, nullptr, print_reconcile_ms);
    else
        _exit(0);
}

gboolean poll_page(gpointer data)
{
    auto& probe = *static_cast<Probe*>(data);
    if (probe.reported)
        return G_SOURCE_REMOVE;
    if (!probe.view) {
        probe.view = find_view();
        if (!probe.view)
            return G_SOURCE_CONTINUE;
        if (probe.measure == Measure::Bridge)
            register_floor(probe.view);
    }
    if (probe.asking)
        return G_SOURCE_CONTINUE;
    probe.asking = true;
    webkit_web_view_call_async_javascript_function(probe.view, probe.ready_script, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            auto& probe = *static_cast<Probe*>(data);
            probe.asking = false;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            if (!probe.reported && value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value))
                report_and_exit(probe);
            if (value)
                g_object_unref(value);
        },
        &probe);
    return G_SOURCE_CONTINUE;
}

// Waits for a frame to be painted with the page as it is.
#define AFTER_PAINT "await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))); return true;"

char const* const HOME_PAINTED = "if (!document.querySelector('[data-home-widget=\"todos\"] .home-recent-row')) return false;" AFTER_PAINT;
char const* const IMPORTED = "if (document.querySelector('[data-startup=\"done\"]') === null"
                             " || performance.getEntriesByName('vault-reconcile').length === 0) return false;" AFTER_PAINT;
char const* const BARE_PAINTED = "if (!document.getElementById('bare')) return false;" AFTER_PAINT;

int run_app_child(char const* ready_script, Measure measure)
{
    static Probe probe { ready_script, measure };
    g_timeout_add(5, poll_page, &probe);
    return orvane::run();
}

int run_bare_child()
{
    gtk_init(nullptr, nullptr);
    auto* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(
        context, "bare",
        [](WebKitURISchemeRequest* request, gpointer) {
            static char const PAGE[] = "<!doctype html><html><head><meta charset=\"UTF-8\"><title>bare</title></head>"
                                       "<body><p id=\"bare\">bare</p></body></html>";
            GInputStream* stream = g_memory_input_stream_new_from_data(PAGE, sizeof PAGE - 1, nullptr);
            webkit_uri_scheme_request_finish(request, stream, sizeof PAGE - 1, "text/html");
            g_object_unref(stream);
        },
        nullptr, nullptr);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, "bare://localhost/");
    gtk_widget_show_all(window);
    static Probe probe { BARE_PAINTED, Measure::Start };
    g_timeout_add(5, poll_page, &probe);
    gtk_main();
    return 0;
}

// ---- Parent side. ----

void write_vault(fs::path const& vault)
{
    char const* updated = "2026-03-01T10:00:00.000+09:00";
    auto uid = [](char prefix, int n) {
        char text[17];
        std::snprintf(text, sizeof text, "%c%015x", prefix, n);
        return std::string(text);
    };
    for (int folder = 0; folder < FOLDERS; folder++) {
        auto folder_uid = uid('a', folder);
        auto dir = vault / "notes" / ("Folder-" + std::to_string(folder) + "." + folder_uid);
        fs::create_directories(dir);
        std::ofstream(dir / "_folder.md") << "---\nid: " << folder_uid << "\ntitle: Folder " << folder
                                          << "\nstatus: active\ncreated: " << updated << "\nupdated: " << updated << "\n---";
        for (int note = 0; note < NOTES_PER_FOLDER; note++) {
            auto card_uid = uid('b', folder * NOTES_PER_FOLDER + note);
            std::ofstream file(dir / ("메모-" + std::to_string(note) + "." + card_uid + ".md"));
            file << "---\nid: " << card_uid << "\nkind: todo\ntitle: 메모 " << note << "\ncompleted: false\nhidden: false\n"
                 << "favorite: false\ncreated: " << updated << "\nupdated: " << updated << "\n---\n\n";
            for (int line = 0; line < 12; line++)
                file << "- [ ] 할 일 " << line << " of folder " << folder << "\n";
        }
    }
}

struct ChildReport {
    double start_to_paint_ms { 0 };
    long pss_kib { 0 };
    std::string bridge_json;
    double reconcile_ms { 0 };
};

struct Finished {
    std::string output;
    int status { 0 };
};

// Runs a program to its end, keeping what it printed.
Finished run_to_end(std::string const& program, std::vector<std::string> const& arguments)
{
    auto [pid, out] = orvane::bench::start_piped(program, arguments);
    Finished finished;
    char buffer[4096];
    for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;)
        finished.output.append(buffer, static_cast<size_t>(n));
    close(out);
    waitpid(pid, &finished.status, 0);
    return finished;
}

ChildReport run_child(char const* mode)
{
    double started = monotonic_ms();
    auto [text, status] = run_to_end("/proc/self/exe", { "window_startup", mode });
    ChildReport report;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("painted ", 0) == 0)
            report.start_to_paint_ms = std::stod(line.substr(8)) - started;
        else if (line.rfind("pss_kib ", 0) == 0)
            report.pss_kib = std::stol(line.substr(8));
        else if (line.rfind("bridge ", 0) == 0)
            report.bridge_json = line.substr(7);
        else if (line.rfind("reconcile ", 0) == 0)
            report.reconcile_ms = std::stod(line.substr(10));
    }
    if (report.start_to_paint_ms <= 0 || (std::string(mode) == "app" && report.bridge_json.empty())
        || (std::string(mode) == "import" && report.reconcile_ms <= 0))
        throw std::runtime_error(std::string("the ") + mode + " run did not report all its figures (status " + std::to_string(status) + ")");
    return report;
}

// Reads one top-level number out of the child's small JSON answer.
double json_number(std::string const& json, std::string const& key)
{
    auto at = json.find("\"" + key + "\":");
    return std::stod(json.substr(at + key.size() + 3));
}

// Reads one number out of the child's small JSON answer, e.g. "small" then "p99".
double json_number(std::string const& json, std::string const& object, std::string const& key)
{
    auto at = json.find("\"" + object + "\"");
    at = json.find("\"" + key + "\":", at);
    return std::stod(json.substr(at + key.size() + 3));
}

// The Node reference of a cold import, over the same files.
double node_read_hash_insert_ms(fs::path const& vault, fs::path const& scratch)
{
    auto [text, status] = run_to_end("/usr/bin/env",
        { "env", "node", ORVANE_BENCH_DIR "/support/readHashInsertVault.mjs", vault.string(), scratch.string() });
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        throw std::runtime_error("the Node import reference failed (status " + std::to_string(status) + ")");
    return std::stod(text);
}

int run_parent()
{
    orvane::bench::BenchHome home("window-bench");
    unsetenv("ORVANE_BROWSER");
    unsetenv("WAYLAND_DISPLAY");
    write_vault(home.path() / "data" / "com.lumora.orvanenote" / "vault");

    try {
        // Cold imports, each start into a new database, paired with the reference: one slow moment of
        // the machine moves neither median much. The measured starts then run over the last import.
        fs::path const vault = home.path() / "data" / "com.lumora.orvanenote" / "vault";
        fs::path const config = home.path() / "config" / "com.lumora.orvanenote";
        std::vector<double> import_runs_ms, reference_runs_ms;
        for (int run = 0; run < IMPORT_RUNS; run++) {
            for (char const* suffix : { "", "-wal", "-shm" })
                fs::remove(config / (std::string("lumora-note.db") + suffix));
            import_runs_ms.push_back(run_child("import").reconcile_ms);
            reference_runs_ms.push_back(node_read_hash_insert_ms(vault, home.path()));
            fs::remove(home.path() / "reference.db");
        }
        double import_ms = median(import_runs_ms), reference_import_ms = median(reference_runs_ms);
        std::vector<double> bare_ms, app_ms, resolution;
        // Each run's figures of the calls, by kind and figure ("small" then "p99").
        std::map<std::pair<std::string, std::string>, std::vector<double>> calls;
        std::vector<long> bare_pss, app_pss;
        for (int run = 0; run < RUNS; run++) {
            auto bare = run_child("bare");
            auto app = run_child("app");
            bare_ms.push_back(bare.start_to_paint_ms);
            app_ms.push_back(app.start_to_paint_ms);
            bare_pss.push_back(bare.pss_kib);
            app_pss.push_back(app.pss_kib);
            for (char const* kind : { "floor", "small", "serial" }) {
                for (char const* figure : { "mean", "p99" })
                    calls[{ kind, figure }].push_back(json_number(app.bridge_json, kind, figure));
            }
            resolution.push_back(json_number(app.bridge_json, "resolution"));
        }
        double bare = median(bare_ms), app = median(app_ms);
        std::printf("window_home_painted_10000_notes_median: %.0f ms (reference bare_window_painted_median: %.0f ms, +%.0f ms)\n", app, bare, app - bare);
        double app_mib = median(app_pss) / 1024.0, bare_mib = median(bare_pss) / 1024.0;
        std::printf("window_tree_pss_median: %.1f MiB (reference bare_window_tree_pss_median: %.1f MiB, %.2fx)\n", app_mib, bare_mib, app_mib / bare_mib);
        auto us = [&](char const* kind, char const* figure) { return median(calls[{ kind, figure }]) * 1000; };
        for (char const* kind : { "small", "serial" }) {
            double mean = us(kind, "mean"), floor = us("floor", "mean");
            std::printf("window_bridge_%s_call_mean: %.0f us (reference script_message_reply_mean: %.0f us, %.2fx)\n", kind, mean, floor, mean / floor);
            std::printf("window_bridge_%s_call_p99: %.0f us (reference script_message_reply_p99: %.0f us, clock resolution %.3f us)\n",
                kind, us(kind, "p99"), us("floor", "p99"), median(resolution) * 1000);
        }
        std::printf("window_vault_import_cold_10k_median: %.0f ms (reference read_hash_insert_10k_median: %.0f ms, %.2fx)\n", import_ms,
            reference_import_ms, import_ms / reference_import_ms);
    } catch (std::exception const& error) {
        std::cerr << "window_startup: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    // A start that never reports ends by itself, so the parent's wait is bounded.
    if (mode == "bare" || mode == "app")
        alarm(600);
    if (mode == "bare")
        return run_bare_child();
    if (mode == "app")
        return run_app_child(HOME_PAINTED, Measure::Bridge);
    if (mode == "import") {
        alarm(1800);
        return run_app_child(IMPORTED, Measure::Import);
    }
    if (!orvane::bench::has_display()) {
        orvane::bench::exec_under_virtual_display({ "under-xvfb" });
        std::cerr << "window_startup: xvfb-run not found" << std::endl;
        return 1;
    }
    return run_parent();
}
