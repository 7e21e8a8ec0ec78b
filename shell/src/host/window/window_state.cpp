/*
 * Stores the window's geometry in a small JSON file; loading treats a missing, broken or
 * incomplete file as no saved state.
 */
#include "host/window/window_state.h"

#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "host/atomic_write.h"

namespace orvane {

std::optional<WindowState> load_window_state(std::filesystem::path const& file)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    // With exceptions turned off, broken text gives a discarded value, which the next test
    // catches.
    auto json = nlohmann::json::parse(in, nullptr, false);
    // The file keeps one entry per window label.
    if (json.is_discarded() || !json.is_object() || !json.contains("main") || !json["main"].is_object())
        return std::nullopt;
    auto const& main = json["main"];
    WindowState state;
    // A missing key or a wrong type throws and ends as no state; only "maximized" may be absent.
    try {
        state.x = main.at("x");
        state.y = main.at("y");
        state.width = main.at("width");
        state.height = main.at("height");
        state.maximized = main.value("maximized", false);
    } catch (nlohmann::json::exception const&) {
        return std::nullopt;
    }
    // A size such as 1024 x 0 is rejected, while x and y may be negative, as on a monitor left of
    // the main one.
    if (state.width <= 0 || state.height <= 0)
        return std::nullopt;
    return state;
}

void save_window_state(std::filesystem::path const& file, WindowState const& state)
{
    nlohmann::json json {
        { "main", { { "x", state.x }, { "y", state.y }, { "width", state.width }, { "height", state.height }, { "maximized", state.maximized } } },
    };
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    if (auto failure = write_file_atomically(file, json.dump()))
        std::cerr << "[window] window state not saved: " << failure->cause << std::endl;
}

}
