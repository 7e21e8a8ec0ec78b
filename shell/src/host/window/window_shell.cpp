/*
 * Runs the desktop window: a GTK toplevel around one WebKit view whose page the router serves
 * through a private URI scheme. A page request is read into an HttpRequest, handed to the router,
 * and answered later on the GTK thread. In the other direction, hub events and script calls become
 * JavaScript run in the view. GTK must be initialised before open, and open must have built the
 * widgets before run, quit or call_script use them. Geometry is noted on the GTK thread and kept
 * under a mutex, so it can be saved from elsewhere.
 */
#include "host/window/window_shell.h"

#include <csignal>
#include <iostream>

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/glib_handles.h"
#include "host/json_text.h"
#include "host/window/desktop_clipboard.h"
#include "host/window/file_chooser.h"
#include "host/window/main_thread.h"
#include "host/window/message_bridge.h"
#include "host/window/window_state.h"

namespace orvane {

namespace {

struct SchemeCall {
    WebKitURISchemeRequest* request; // one reference held until answered
};

// Copies what the router needs out of WebKit's request. Header names are lowercased, so
// "Content-Type" is stored as "content-type"; the host is set after the copy and therefore
// replaces one sent with the request.
HttpRequest read_scheme_request(WebKitURISchemeRequest* request)
{
    HttpRequest http;
    char const* method = webkit_uri_scheme_request_get_http_method(request);
    http.method = method ? method : "GET";
    http.target = webkit_uri_scheme_request_get_path(request);
    // WebKit hands the path without its query; commands and assets never need one.
    if (auto* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            headers,
            [](char const* name, char const* value, gpointer data) {
                std::string lower(name);
                // std::tolower is undefined for negative values, hence the cast through unsigned
                // char before each call.
                for (auto& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                (*static_cast<Headers*>(data))[lower] = value;
            },
            &http.headers);
    }
    // Our scheme is only ever reached by our own view, whose host is "localhost".
    http.headers["host"] = "localhost";
    // The getter hands over a reference, which the smart pointer releases. It is null when the
    // request has no body, and http.body then stays empty.
    if (GObjectPtr<GInputStream> body { webkit_uri_scheme_request_get_http_body(request) }) {
        char buffer[65536];
        for (;;) {
            // A read returns at most 64 KiB and may return less, so the body is gathered in
            // pieces: 150000 bytes arrive as 65536, 65536 and 18928 when each read fills the
            // buffer as far as it can.
            gssize n = g_input_stream_read(body.get(), buffer, sizeof buffer, nullptr, nullptr);
            if (n <= 0)
                break;
            http.body.append(buffer, static_cast<size_t>(n));
        }
    }
    return http;
}

// Wraps the router's response in WebKit's own objects and completes the request. It has to run on
// the GTK thread, which handle_scheme_request arranges.
void finish_scheme_request(WebKitURISchemeRequest* request, HttpResponse const& response)
{
    // g_bytes_new copies the body, so the stream WebKit reads from does not depend on the
    // response, which may be gone by then.
    GBytesPtr bytes(g_bytes_new(response.body.data(), response.body.size()));
    GObjectPtr<GInputStream> stream { g_memory_input_stream_new_from_bytes(bytes.get()) };
    GObjectPtr<WebKitURISchemeResponse> answer { webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())) };
    webkit_uri_scheme_response_set_status(answer.get(), response.status, nullptr);
    if (!response.content_type.empty())
        webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    // These are appended, not replaced: a Cache-Control among them would stand beside the no-store
    // above.
    for (auto const& [name, value] : response.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (!response.content_type.empty())
        soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

}

// Holds references to the app and the router, so both must outlive the shell. No widget exists
// until open.
WindowShell::WindowShell(App& app, Router& router, WindowOptions options)
    : m_app(app)
    , m_router(router)
    , m_options(std::move(options))
{
}

// Drops the restart hook and the event subscription, whose lambdas capture this. The token stays 0
// until open subscribes, so a shell that was never opened has nothing to unsubscribe.
WindowShell::~WindowShell()
{
    m_app.set_before_restart(nullptr);
    if (m_events_token)
        m_app.events().unsubscribe(m_events_token);
}

Result<void> WindowShell::initialise()
{
    // Unlike gtk_init, which ends the process when there is no display, this variant reports the
    // failure and leaves the choice to the caller.
    if (!gtk_init_check(nullptr, nullptr))
        return make_error("cannot open the display");
    return {};
}

// gtk_dialog_run spins its own loop until the dialog is answered, so this works without run, but
// GTK must already be initialised.
void WindowShell::show_error(std::string const& message)
{
    // The message goes in as an argument to "%s", so a percent sign in it, as in "disk 100% full",
    // is shown as written and not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", message.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

void WindowShell::handle_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto* self = static_cast<WindowShell*>(data);
    // The request stays alive until the answer, which may come from another thread.
    std::shared_ptr<WebKitURISchemeRequest> kept(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), g_object_unref);
    // The inner lambda copies the shared pointer, so the reference taken above lasts until the
    // task has run on the GTK thread and is released with the last copy.
    self->m_router.handle(read_scheme_request(request), [kept](HttpResponse response) {
        on_main_thread([kept, response = std::move(response)] { finish_scheme_request(kept.get(), response); });
    });
}

// Order matters here: the scheme and the message bridge are in place before the page loads, and
// m_view and m_window are set before any handler or app hook that uses them is installed. The load
// starts only after the signals are connected, so its finish is seen.
void WindowShell::open()
{
    auto const& config = m_options.config;
    std::error_code ignored;
    // The error-code overload keeps a failure from throwing, so opening goes on regardless.
    std::filesystem::create_directories(m_options.web_data_dir, ignored);
    auto data_dir = (m_options.web_data_dir / "data").string();
    auto cache_dir = (m_options.web_data_dir / "cache").string();
    // A persistent data manager keeps the page's local storage between runs.
    GObjectPtr<WebKitWebsiteDataManager> data_manager { webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr) };
    GObjectPtr<WebKitWebContext> context { webkit_web_context_new_with_website_data_manager(data_manager.get()) };
    // One page of our own for the window's life: no back-forward pages nor a browser's memory caches.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The shell passes itself as user data and gives no destroy notification, so it has to live as
    // long as requests can arrive.
    webkit_web_context_register_uri_scheme(context.get(), PAGE_SCHEME, &WindowShell::handle_scheme_request, this, nullptr);
    auto* security = webkit_web_context_get_security_manager(context.get());
    // A secure scheme is treated like https, which opens web features reserved for secure
    // contexts; the CORS registration below lets cross-origin rules apply to requests on it.
    webkit_security_manager_register_uri_scheme_as_secure(security, PAGE_SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, PAGE_SCHEME);

    // The view keeps its own reference to the context, so the local pointer may let go when open
    // returns. The view itself is floating until the window adopts it in gtk_container_add.
    m_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context.get()));
    connect_message_bridge(m_view, m_router);
    auto* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    // The page paints in software: compositing through GL (Mesa's software renderer where there is no
    // GPU) held some 150 MiB more across the web processes for the same first screen.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_window), config.width, config.height);
    gtk_window_set_resizable(GTK_WINDOW(m_window), config.resizable);
    gtk_window_set_decorated(GTK_WINDOW(m_window), config.decorations);
    GdkGeometry hints {};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    // The flag says which fields of the structure count; the others stay zero and are ignored.
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    // The pixels must be exactly 4096 bytes: 32 rows of 32 pixels, 4 bytes each, which gives the
    // row stride of 128. With another size no icon is set.
    if (m_options.icon_rgba.size() == 32 * 32 * 4) {
        GBytesPtr bytes(g_bytes_new(m_options.icon_rgba.data(), m_options.icon_rgba.size()));
        GObjectPtr<GdkPixbuf> icon { gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4) };
        gtk_window_set_icon(GTK_WINDOW(m_window), icon.get());
    }
    // Saved geometry wins over the configuration as a whole. With 1200 x 800 configured and 900 x
    // 700 saved, the window opens at 900 x 700, and a saved unmaximised state overrides a
    // configured maximised one.
    if (auto state = load_window_state(m_options.state_file)) {
        gtk_window_set_default_size(GTK_WINDOW(m_window), state->width, state->height);
        gtk_window_move(GTK_WINDOW(m_window), state->x, state->y);
        if (state->maximized)
            gtk_window_maximize(GTK_WINDOW(m_window));
    } else if (config.maximized) {
        gtk_window_maximize(GTK_WINDOW(m_window));
    }
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));

    // Moves and resizes arrive here, maximising in the next handler. Returning FALSE lets GTK
    // carry on with its own handling.
    g_signal_connect(m_window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        static_cast<WindowShell*>(data)->note_geometry();
        return FALSE;
    }), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        static_cast<WindowShell*>(data)->note_geometry();
        return FALSE;
    }), this);
    // The window still exists at this point, so its geometry can be read. FALSE then lets GTK
    // destroy it, which ends the loop through the destroy handler.
    g_signal_connect(m_window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        auto* self = static_cast<WindowShell*>(data);
        self->note_geometry();
        self->save_geometry();
        return FALSE;
    }), this);
    // A stop request closes the window as the user would, so the same saving and draining happen.
    for (int stop_signal : { SIGTERM, SIGINT }) {
        // GLib runs this callback from the main loop and not inside the signal handler, so it may
        // call GTK through quit.
        g_unix_signal_add(stop_signal, +[](gpointer data) -> gboolean {
            static_cast<WindowShell*>(data)->quit();
            return G_SOURCE_REMOVE;
        }, this);
    }
    // This writes the last noted geometry without touching GTK, so the hook does not depend on the
    // calling thread.
    m_app.set_before_restart([this] { save_geometry(); });
    g_signal_connect(m_window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WindowShell*>(data);
        // The signal fires for every load, and the flag keeps a reload from calling back again. A
        // load that finishes with no callback registered leaves the flag unset.
        if (event == WEBKIT_LOAD_FINISHED && self->m_on_loaded && !self->m_loaded_once) {
            self->m_loaded_once = true;
            self->m_on_loaded();
        }
    }), this);
    g_signal_connect(m_view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
        gtk_widget_destroy(static_cast<WindowShell*>(data)->m_window);
    }), this);

    // Events may be published on another thread, and the references end with this call, so the
    // event and payload are copied into the task.
    m_events_token = m_app.events().subscribe([this](std::string const& event, Json const& payload) {
        on_main_thread([this, event, payload] { deliver_event(event, payload); });
    });

    // Success means only that the dialog has been queued; what the user does with it is not
    // reported.
    m_app.print_page = [this]() -> Result<void> {
        on_main_thread([this] {
            GObjectPtr<WebKitPrintOperation> operation { webkit_print_operation_new(m_view) };
            webkit_print_operation_run_dialog(operation.get(), GTK_WINDOW(m_window));
        });
        return {};
    };
    m_app.show_file_dialog = [this](FileDialogRequest request, FileDialogDone done) {
        on_main_thread([this, request = std::move(request), done = std::move(done)] { run_file_chooser(GTK_WINDOW(m_window), request, done); });
    };
    m_app.read_clipboard_text = [](ClipboardTextDone done) {
        on_main_thread([done = std::move(done)] { read_desktop_clipboard_text(done); });
    };

    std::string url = std::string(PAGE_ORIGIN) + "/" + config.url;
    webkit_web_view_load_uri(m_view, url.c_str());
    gtk_widget_show_all(m_window);
}

// The event name and payload are written into the script as JSON text. The leading test makes the
// script do nothing while the page has not defined __ORVANE__, so such an event is dropped, not
// queued. Must run on the GTK thread.
void WindowShell::deliver_event(std::string const& event, Json const& payload)
{
    std::string script = "window.__ORVANE__ && window.__ORVANE__.__dispatch(" + json_text(event) + ", " + json_text(payload) + ");";
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WindowShell::call_script(std::string const& body, std::function<void(Result<std::string>)> done)
{
    // A C callback carries a single pointer, so the function moves to the heap; the completion
    // handler takes it back into a unique_ptr, which frees it on success and failure alike.
    auto* boxed = new std::function<void(Result<std::string>)>(std::move(done));
    // The body becomes an async function of its own, so it may use await and return. With "return
    // 1 + 1;" the page evaluates to 2 and done receives the text "2".
    std::string wrapped = "return JSON.stringify(await (async () => {" + body + "})());";
    webkit_web_view_call_async_javascript_function(
        m_view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(Result<std::string>)>> callback(static_cast<std::function<void(Result<std::string>)>*>(data));
            GError* raw_error = nullptr;
            GObjectPtr<JSCValue> value { webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw_error) };
            GErrorPtr error(raw_error);
            // A null value means the script threw, its promise was rejected, or the call itself
            // failed.
            if (!value) {
                (*callback)(make_error(error ? error->message : "script failed"));
                return;
            }
            GCharPtr text(jsc_value_to_string(value.get()));
            (*callback)(std::string(text ? text.get() : ""));
        },
        boxed);
}

// Reads GTK into a local first and takes the lock only for the copy.
void WindowShell::note_geometry()
{
    WindowState state;
    auto* gdk_window = gtk_widget_get_window(m_window);
    // There is no GDK window until the widget is realised; the state then counts as not maximised.
    state.maximized = gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_MAXIMIZED);
    gtk_window_get_position(GTK_WINDOW(m_window), &state.x, &state.y);
    gtk_window_get_size(GTK_WINDOW(m_window), &state.width, &state.height);
    std::lock_guard lock(m_geometry_mutex);
    m_geometry = state;
}

// Copies the state under the lock and writes after releasing it, so note_geometry does not wait on
// the disk. Nothing is written if no geometry was ever noted.
void WindowShell::save_geometry()
{
    std::optional<WindowState> state;
    {
        std::lock_guard lock(m_geometry_mutex);
        state = m_geometry;
    }
    if (state)
        save_window_state(m_options.state_file, *state);
}

void WindowShell::run()
{
    gtk_main();
}

// Destroying a window directly sends no delete-event, so the geometry is noted and saved here
// first, while the window can still be read. The destroy handler then makes run return.
void WindowShell::quit()
{
    note_geometry();
    save_geometry();
    gtk_widget_destroy(m_window);
}

}
