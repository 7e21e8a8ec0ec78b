// Runs a benchmark's page script in a WebKitGTK window, the engine of the application's window:
// loads the HTML file, then runs the script file as the body of an async function and prints the
// text it answers. Without a display it runs again inside a virtual one.
//
//     webkit_page <page.html> <script.js>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include "virtual_display.h"

namespace {

std::string read_whole(char const* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(std::string("cannot read ") + path);
    return { std::istreambuf_iterator<char>(file), {} };
}

struct Run {
    std::string script;
    bool started { false };
};

void print_answer_and_exit(GObject* view, GAsyncResult* result, gpointer)
{
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (!value) {
        std::fprintf(stderr, "webkit_page: the page script failed: %s\n", error ? error->message : "?");
        _exit(1);
    }
    char* text = jsc_value_to_string(value);
    std::printf("%s\n", text);
    std::fflush(stdout);
    _exit(0);
}

void run_script_once_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto& run = *static_cast<Run*>(data);
    if (event != WEBKIT_LOAD_FINISHED || run.started)
        return;
    run.started = true;
    webkit_web_view_call_async_javascript_function(view, run.script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        print_answer_and_exit, nullptr);
}

int run_page(char const* page_path, char const* script_path)
{
    static Run run;
    std::string page = read_whole(page_path);
    run.script = read_whole(script_path);
    gtk_init(nullptr, nullptr);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1600, 1000);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(view, "load-changed", G_CALLBACK(run_script_once_loaded), &run);
    webkit_web_view_load_html(view, page.c_str(), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: webkit_page <page.html> <script.js>" << std::endl;
        return 2;
    }
    if (!orvane::bench::has_display()) {
        orvane::bench::exec_under_virtual_display({ argv[1], argv[2] });
        std::cerr << "webkit_page: xvfb-run not found" << std::endl;
        return 1;
    }
    // A script that never answers ends the run, so the caller's wait is bounded.
    alarm(600);
    try {
        return run_page(argv[1], argv[2]);
    } catch (std::exception const& error) {
        std::cerr << "webkit_page: " << error.what() << std::endl;
        return 1;
    }
}
