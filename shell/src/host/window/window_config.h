#pragma once

#include <string>

namespace orvane {

// The main window as the compiled-in configuration describes it.
struct WindowConfig {
    std::string label;
    std::string title;
    std::string url;
    int width { 0 };
    int height { 0 };
    int min_width { 0 };
    int min_height { 0 };
    bool resizable { true };
    bool maximized { false };
    bool decorations { true };
};

}
