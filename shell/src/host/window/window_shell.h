#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/app.h"
#include "host/result.h"
#include "host/router.h"
#include "host/window/window_state.h"
#include "host/window_module.h"

#include <glib.h>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace orvane {

// Window mode: one GTK window with a WebKit view on the page's own secure scheme.
class WindowShell final : public Window {
public:
    WindowShell(App& app, Router& router, WindowOptions options);
    ~WindowShell() override;

    static Result<void> initialise();
    static void show_error(std::string const& message);

    void open() override;
    void on_page_loaded(std::function<void()> callback) override { m_on_loaded = std::move(callback); }
    void call_script(std::string const& body, std::function<void(Result<std::string>)> done) override;
    void run() override;
    void quit() override;

private:
    static void handle_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    void deliver_event(std::string const& event, Json const& payload);
    // On the GTK thread, after every move, resize or maximise.
    void note_geometry();
    // From any thread: writes the geometry last noted.
    void save_geometry();

    App& m_app;
    Router& m_router;
    WindowOptions m_options;
    GtkWidget* m_window { nullptr };
    WebKitWebView* m_view { nullptr };
    EventHub::Token m_events_token { 0 };
    std::function<void()> m_on_loaded;
    bool m_loaded_once { false };
    std::mutex m_geometry_mutex;
    std::optional<WindowState> m_geometry;
};

}
