#pragma once

#include <functional>

namespace orvane {

// Runs fn on the GTK main thread: at once when called there, otherwise from its loop.
void on_main_thread(std::function<void()> fn);

}
