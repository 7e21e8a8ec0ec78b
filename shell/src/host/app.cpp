#include "host/app.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "host/descriptors.h"

namespace orvane {

Error App::restart() { return restart_into("/proc/self/exe"); }

Error App::restart_into(std::filesystem::path const& executable)
{
    // The new image never sees the window close, so whatever the close would save is saved now.
    if (m_before_restart)
        m_before_restart();
    if (m_restart_handler)
        return m_restart_handler();
    // Re-read our own command line so the new process starts exactly as this one did.
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    for (size_t start = 0; start < raw.size();) {
        auto end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    if (arguments.empty())
        arguments.push_back("orvane-note");
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Sockets (the listening one above all), database files and pipes must not outlive this image:
    // the new one would find its fixed port still taken by our inherited listener.
    close_descriptors_on_exec();
    ::execv(executable.c_str(), argv.data());
    return make_error(std::string("restart failed: ") + std::strerror(errno));
}

}
