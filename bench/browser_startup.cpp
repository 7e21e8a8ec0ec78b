// Browser-mode start of the program, each in a fresh process over one prepared data folder: time from
// exec to the ORVANE_URL line, and the process's RSS and PSS at that moment.
// Reference: the same program started with libgtk-3 and libwebkit2gtk-4.1 preloaded, which loads,
// relocates and initialises them as the build that linked them did at every start. Floor: exec and
// exit of /bin/true. Optional argument: another build of the program to measure.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/bench_home.h"
#include "support/child_process.h"
#include "support/median.h"
#include "support/process_figures.h"

using orvane::bench::median;
using orvane::bench::monotonic_ms;
using orvane::bench::smaps_rollup_kib;

namespace {

constexpr int RUNS = 15;
constexpr int URL_WAIT_MS = 30000;
char const* const WINDOW_LIBRARIES = "libgtk-3.so.0:libwebkit2gtk-4.1.so.0";

struct StartFigures {
    double to_url_ms { 0 };
    double rss_kib { 0 };
    double pss_kib { 0 };
};

// Starts the program in browser mode, waits for its address line, measures, then stops it.
StartFigures start_program(std::string const& program, char const* preload)
{
    double started = monotonic_ms();
    std::vector<std::pair<std::string, std::string>> environment;
    if (preload)
        environment.emplace_back("LD_PRELOAD", preload);
    auto [pid, out] = orvane::bench::start_piped(program, { program }, environment);
    std::string text;
    StartFigures figures;
    while (text.find("ORVANE_URL=") == std::string::npos || text.find('\n', text.find("ORVANE_URL=")) == std::string::npos) {
        pollfd ready { out, POLLIN, 0 };
        char buffer[4096];
        ssize_t n = poll(&ready, 1, URL_WAIT_MS) == 1 ? read(out, buffer, sizeof buffer) : -1;
        if (n <= 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            throw std::runtime_error(program + " printed no ORVANE_URL line within " + std::to_string(URL_WAIT_MS) + " ms");
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    figures.to_url_ms = monotonic_ms() - started;
    figures.rss_kib = static_cast<double>(smaps_rollup_kib(pid, "Rss"));
    figures.pss_kib = static_cast<double>(smaps_rollup_kib(pid, "Pss"));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " did not stop cleanly on SIGTERM");
    return figures;
}

double exec_true_ms()
{
    double started = monotonic_ms();
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/true", "true", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return monotonic_ms() - started;
}

int run(std::string const& program)
{
    orvane::bench::BenchHome home("browser-bench");
    setenv("ORVANE_BROWSER", "1", 1);
    unsetenv("LD_PRELOAD");
    try {
        // The first start makes the data folder and the database; the measured ones open them.
        start_program(program, nullptr);
        std::vector<double> app_ms, preloaded_ms, true_ms, app_rss, preloaded_rss, app_pss, preloaded_pss;
        // Taken in turn, so that a busy moment of the machine falls on all three.
        for (int run = 0; run < RUNS; run++) {
            auto app = start_program(program, nullptr);
            auto preloaded = start_program(program, WINDOW_LIBRARIES);
            true_ms.push_back(exec_true_ms());
            app_ms.push_back(app.to_url_ms);
            preloaded_ms.push_back(preloaded.to_url_ms);
            app_rss.push_back(app.rss_kib);
            preloaded_rss.push_back(preloaded.rss_kib);
            app_pss.push_back(app.pss_kib);
            preloaded_pss.push_back(preloaded.pss_kib);
        }
        double app = median(app_ms), preloaded = median(preloaded_ms);
        std::printf("browser_start_to_url_median: %.1f ms (reference gtk_webkit_preloaded_start_to_url_median: %.1f ms, %+.1f ms; floor exec_bin_true_median: %.2f ms)\n",
            app, preloaded, app - preloaded, median(true_ms));
        double rss = median(app_rss) / 1024.0, preloaded_rss_mib = median(preloaded_rss) / 1024.0;
        std::printf("browser_start_rss_median: %.1f MiB (reference gtk_webkit_preloaded_rss_median: %.1f MiB, %.2fx)\n", rss, preloaded_rss_mib, rss / preloaded_rss_mib);
        double pss = median(app_pss) / 1024.0, preloaded_pss_mib = median(preloaded_pss) / 1024.0;
        std::printf("browser_start_pss_median: %.1f MiB (reference gtk_webkit_preloaded_pss_median: %.1f MiB, %.2fx)\n", pss, preloaded_pss_mib, pss / preloaded_pss_mib);
    } catch (std::exception const& error) {
        std::cerr << "browser_startup: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    return run(argc > 1 ? argv[1] : ORVANE_EXECUTABLE);
}
