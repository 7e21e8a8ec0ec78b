/*
 * Tries the port stored in the data folder first and falls back to port 0, which lets the system
 * choose. The file is written only when no valid port could be read from it, so a port that was
 * merely busy stays remembered and is tried again on the next run.
 */
#include "host/browser/browser_port.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "host/atomic_write.h"

namespace orvane {

namespace {

constexpr char const* PORT_FILE = ".browser-port";

std::optional<uint16_t> read_remembered_port(std::filesystem::path const& file)
{
    std::ifstream in(file);
    std::string text;
    if (!in || !std::getline(in, text))
        return std::nullopt;
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first non-digit, so "8080x" fails the end check; "70000" fits an
    // unsigned but fails the range check.
    if (error != std::errc {} || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

void remember_port(std::filesystem::path const& data_dir, uint16_t port)
{
    std::error_code ignored;
    std::filesystem::create_directories(data_dir, ignored);
    // Without the file the next run only takes another port.
    if (auto failure = write_file_atomically(data_dir / PORT_FILE, std::to_string(port) + "\n"))
        std::cerr << "[browser] port not remembered: " << failure->cause << std::endl;
}

}

Result<BrowserPort> listen_on_remembered_port(std::filesystem::path const& data_dir, std::function<Result<uint16_t>(uint16_t)> const& listen)
{
    auto remembered = read_remembered_port(data_dir / PORT_FILE);
    if (remembered) {
        if (auto bound = listen(*remembered))
            return BrowserPort { *bound, std::nullopt };
    }
    auto bound = listen(0);
    if (!bound)
        return bound.error();
    if (!remembered)
        remember_port(data_dir, *bound);
    // Still set here only if listening on it failed, which is what marks it as busy.
    return BrowserPort { *bound, remembered };
}

}
