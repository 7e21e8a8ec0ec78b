#include "host/opener.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace orvane {

Result<void> open_with_system(std::string const& target)
{
    if (char const* log = std::getenv("ORVANE_OPENER_LOG"); log && *log) {
        std::ofstream out(log, std::ios::app);
        if (!out)
            return make_error(std::string("cannot append to ") + log);
        out << target << "\n";
        return {};
    }
    // "--" would be taken as the target by xdg-open, so a leading "-" is refused instead.
    if (!target.empty() && target.front() == '-')
        return make_error("refusing to open an argument-like target: " + target);
    std::string program = "xdg-open";
    char* argv[] = { program.data(), const_cast<char*>(target.c_str()), nullptr };
    pid_t pid;
    int status = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (status != 0)
        return make_error("xdg-open: " + std::string(std::strerror(status)));
    // Reap it in the background; xdg-open returns once the handler has started.
    std::thread([pid] {
        int ignored;
        waitpid(pid, &ignored, 0);
    }).detach();
    return {};
}

}
