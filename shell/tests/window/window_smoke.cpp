// Opens the real page in a real WebKit window and prints what the page reports about itself,
// so the runner script can check a command, storage across runs, Web Crypto and the CSS features
// the style sheet is built on (color-mix() and registered custom properties). The window comes
// out of the embedded window module, loaded as the program loads it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include <gtk/gtk.h>

#include "host/app.h"
#include "host/plugins/app_plugin.h"
#include "host/router.h"
#include "host/window_module.h"
#include "lib/app_context.h"
#include "lib/dispatcher.h"
#include "vault/vault_root.h"

using namespace orvane;

namespace {

// Every byte value, in a run longer than one small message; the page builds the same bytes.
constexpr size_t PATTERN_SIZE = 70 * 1024 + 3;
std::string byte_pattern()
{
    std::string bytes(PATTERN_SIZE, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 37 + (i >> 10)) & 0xff);
    return bytes;
}

// The size of what arrived and the first index where it differs from the pattern, or -1.
Json compared_with_pattern(std::string const& bytes)
{
    auto const pattern = byte_pattern();
    long difference = -1;
    for (size_t i = 0; i < std::max(bytes.size(), pattern.size()) && difference < 0; ++i) {
        if (i >= bytes.size() || i >= pattern.size() || bytes[i] != pattern[i])
            difference = static_cast<long>(i);
    }
    return { { "size", bytes.size() }, { "firstDifference", difference } };
}

std::string file_bytes(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

int resized_width = 0;
std::function<void()> restarted;

gboolean restart_once(gpointer)
{
    if (auto once = std::exchange(restarted, nullptr))
        once();
    return G_SOURCE_REMOVE;
}

void restart_when_resized(GtkWidget* widget, GdkRectangle*, gpointer)
{
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    if (width == resized_width)
        g_idle_add(restart_once, nullptr);
}

}

int main()
{
    auto paths = resolve_app_paths();
    auto context = build_app_context_on_builder_thread();
    auto module = load_window_module();
    if (!module) {
        std::cerr << module.error().message << std::endl;
        return 1;
    }
    if (!paths || !context || !(*module)->initialise()) {
        std::cerr << "cannot start the window" << std::endl;
        return 1;
    }
    stt::RtState rt_state; // outlives the runtime's tasks
    App app(*paths);
    Router router(app, *context->assets, context->authority, RequestGuard { std::nullopt, "localhost", PAGE_ORIGIN });
    register_app_plugin(router.plugins(), context->product_name, context->version);
    router.set_own_commands([&app, &rt_state](CommandRequest request, Responder responder) {
        return invoke_dispatcher(app, rt_state, std::move(request), std::move(responder));
    });
    auto created = (*module)->create(app, router,
        { context->main_window, context->window_icon_rgba, paths->data_dir / ".window-state.json", paths->local_data_dir / "webview" });
    Window& window = *created;
    // The page reads these bytes back through the bridge.
    auto const vault_root = vault::resolve_vault_root(*paths);
    if (!vault_root) {
        std::cerr << vault_root.error().message << std::endl;
        return 1;
    }
    std::filesystem::create_directories(*vault_root / "notes");
    std::ofstream(*vault_root / "notes" / "pattern.bin", std::ios::binary) << byte_pattern();
    int status = 1;
    Json report;
    auto const state_file = paths->data_dir / ".window-state.json";
    app.set_restart_handler([] { return make_error("restart left out by the smoke test"); });
    auto finish = [&] {
        std::cout << report.dump() << std::endl;
        status = 0;
        // Give the web view's storage a moment to reach the disk before the window goes.
        g_timeout_add(1500, [](gpointer data) -> gboolean {
            static_cast<Window*>(data)->quit();
            return G_SOURCE_REMOVE;
        }, &window);
    };
    // A page of another origin in the same view reaches the command handler too; the shell must
    // refuse it. Its answer joins the report as "foreign".
    std::function<void()> ask_from_foreign_page = [&] {
        window.call_script(R"(
            const post = (message) => window.webkit.messageHandlers.orvane.postMessage(message);
            const first = await post({ cmd: 'vault_root', headers: {}, body: '{}' });
            // Asked again in both message shapes, after the first refusal.
            return Object.assign(first, { again: [await post({ cmd: 'vault_root', headers: {}, body: '{}' }), await post('vault_root\n{}')] });
        )",
            [&](Result<std::string> foreign) {
                report["foreign"] = foreign ? Json::parse(*foreign, nullptr, false) : Json(foreign.error().message);
                finish();
            });
    };
    // Asks from the blank page only once the view shows it: a fixed wait loses that race on a busy
    // machine and asks from the app's own page. The smoke script's time limit bounds the polling.
    std::function<void()> ask_once_blank = [&] {
        window.call_script("return location.href;", [&](Result<std::string> href) {
            if (href && Json::parse(*href, nullptr, false) == "about:blank")
                return ask_from_foreign_page();
            g_timeout_add(50, [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            }, &ask_once_blank);
        });
    };
    restarted = [&] {
        app.restart();
        std::ifstream saved(state_file);
        report["stateAtRestart"] = Json::parse(saved, nullptr, false);
        window.call_script("location.replace('about:blank'); return null;", [](Result<std::string>) {});
        ask_once_blank();
    };
    window.on_page_loaded([&] {
        window.call_script(R"(
            for (let i = 0; i < 100 && !document.querySelector('[data-testid=app-root]'); i++)
                await new Promise((resolve) => setTimeout(resolve, 50));
            // Each call shape the bridge carries, with what it answered: [value] or {failed: reason}.
            const bridgeCalls = async () => {
                const bridge = window.__ORVANE__;
                const settle = (call) => call.then((value) => [value], (reason) => ({ failed: reason }));
                const long = 'x'.repeat(70 * 1024);
                // The shell's test writes the same bytes to notes/pattern.bin.
                const pattern = Uint8Array.from({ length: 70 * 1024 + 3 }, (_, i) => (i * 37 + (i >> 10)) & 0xff);
                const comparedWithPattern = (answer) => {
                    const bytes = new Uint8Array(answer);
                    let firstDifference = -1;
                    for (let i = 0; i < Math.max(bytes.length, pattern.length) && firstDifference < 0; i++)
                        if (bytes[i] !== pattern[i]) firstDifference = i;
                    return { isArrayBuffer: answer instanceof ArrayBuffer, size: bytes.length, firstDifference };
                };
                // Sent as a view into a larger buffer: only the view's own bytes may go.
                const framed = new Uint8Array(pattern.length + 2);
                framed.set(pattern, 1);
                const attachmentId = [...crypto.getRandomValues(new Uint8Array(8))].map((b) => b.toString(16).padStart(2, '0')).join('');
                await bridge.invoke('vault_write', { rel: 'notes/smoke.md', content: 'hi' });
                await bridge.invoke('vault_write', { rel: 'notes/long.md', content: long });
                return {
                    json: await settle(bridge.invoke('vault_read', { rel: 'notes/smoke.md' })),
                    longBody: await settle(bridge.invoke('vault_read', { rel: 'notes/long.md' }).then((text) => text === long)),
                    withHeaders: await settle(bridge.invoke('plugin:app|version', {}, { headers: { 'x-smoke': '1' } })),
                    failure: await settle(bridge.invoke('vault_read', { rel: '../outside.md' })),
                    unknown: await settle(bridge.invoke('no_such_command')),
                    newlineName: await settle(bridge.invoke('vault_root\nx')),
                    badBase64: await window.webkit.messageHandlers.orvane.postMessage({ cmd: 'save_attachment', headers: {}, base64: 'AA=A' }),
                    bytesAnswer: await settle(bridge.invoke('vault_read_bytes', { rel: 'notes/pattern.bin' }).then(comparedWithPattern)),
                    bytesPayload: await settle(bridge.invoke('save_attachment', framed.subarray(1, -1), { headers: { 'rel-path': `2026-12/${attachmentId}.png` } })),
                };
            };
            const previous = localStorage.getItem('smoke-run');
            localStorage.setItem('smoke-run', 'seen');
            // The page background is a color-mix() of the light palette; paint it to read it back.
            const canvas = document.createElement('canvas');
            canvas.width = canvas.height = 1;
            const context = canvas.getContext('2d');
            context.fillStyle = getComputedStyle(document.body).backgroundColor;
            context.fillRect(0, 0, 1, 1);
            return {
                root: !!document.querySelector('[data-testid=app-root]'),
                previous,
                subtle: typeof crypto.subtle?.digest === 'function',
                secure: window.isSecureContext,
                colorMix: CSS.supports('color', 'color-mix(in srgb, #fbf8cc 30%, white)'),
                background: [...context.getImageData(0, 0, 1, 1).data],
                // Registered by the style sheet with an initial value; an unregistered one reads empty.
                registered: getComputedStyle(document.documentElement).getPropertyValue('--excerpt-spin').trim(),
                version: await window.__ORVANE__.invoke('plugin:app|version'),
                raw: await window.__ORVANE__.invoke('vault_read', new Uint8Array(1024)).catch((error) => error),
                calls: await bridgeCalls(),
            };
        )",
            [&](Result<std::string> result) {
                if (!result) {
                    std::cerr << result.error().message << std::endl;
                    window.quit();
                    return;
                }
                report = Json::parse(*result);
                // What the shell stored from the page's bytes payload.
                auto const& saved = report["calls"]["bytesPayload"];
                if (saved.is_array() && saved[0].is_string())
                    report["savedBytes"] = compared_with_pattern(file_bytes(*vault_root / "attachments" / saved[0].get<std::string>()));
                // Resized by the user, then restarted: the new size must be saved before the restart.
                GList* windows = gtk_window_list_toplevels();
                auto* top = GTK_WINDOW(windows->data);
                g_list_free(windows);
                int width = 0, height = 0;
                gtk_window_get_size(top, &width, &height);
                // Another size than the last run left, so the window really changes.
                resized_width = width + 50;
                report["resizedTo"] = { resized_width, 777 };
                g_signal_connect_after(top, "size-allocate", G_CALLBACK(restart_when_resized), nullptr);
                gtk_window_resize(top, resized_width, 777);
            });
    });
    window.open();
    window.run();
    return status;
}
