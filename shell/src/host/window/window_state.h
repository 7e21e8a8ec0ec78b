#pragma once

#include <filesystem>
#include <optional>

namespace orvane {

// The main window's last geometry, kept in ".window-state.json".
struct WindowState {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
    bool maximized { false };
};

std::optional<WindowState> load_window_state(std::filesystem::path const& file);
void save_window_state(std::filesystem::path const& file, WindowState const& state);

}
