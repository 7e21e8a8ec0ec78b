// Scanning and reading a vault of 10,000 notes in 200 folders, beside find listing the same tree.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/app.h"
#include "support/median.h"
#include "vault/vault_commands.h"

// Writes a vault of small notes into a new temporary folder, then times the application's scan, an
// external find and the application's reading of every note, each as the median of five wall-clock
// runs. The relative paths that generate_vault returns are both the input of the reading and the
// count that the results are checked against. The exit status therefore tells whether scan and
// reading succeeded in full, whatever their times were.
extern char** environ;

namespace {

constexpr int FOLDERS = 200;
constexpr int NOTES_PER_FOLDER = 50;
constexpr int RUNS = 5;

std::string note_text(int folder, int note)
{
    // The uid stays unique as long as a folder has at most 1000 notes: folder 3, note 7 gives
    // 3007.
    std::string text = "---\nuid: " + std::to_string(folder * 1000 + note) + "\ntitle: 메모 " + std::to_string(note) + "\n---\n";
    for (int line = 0; line < 12; ++line)
        text += "- [ ] 할 일 " + std::to_string(line) + " of folder " + std::to_string(folder) + "\n";
    return text;
}

std::vector<std::string> generate_vault(std::filesystem::path const& root)
{
    std::vector<std::string> rels;
    for (int folder = 0; folder < FOLDERS; ++folder) {
        auto dir = "notes/folder-" + std::to_string(folder);
        std::filesystem::create_directories(root / dir);
        for (int note = 0; note < NOTES_PER_FOLDER; ++note) {
            auto rel = dir + "/note-" + std::to_string(note) + ".md";
            // The temporary stream closes at the end of the statement, so each note is written out
            // before the next begins.
            std::ofstream(root / rel) << note_text(folder, note);
            // Kept relative to the vault's root, such as notes/folder-3/note-7.md, the form handed
            // to vault_read_entries.
            rels.push_back(rel);
        }
    }
    return rels;
}

// The median of the runs, in milliseconds.
double median_ms(std::function<void()> const& work)
{
    std::vector<double> times;
    for (int run = 0; run < RUNS; ++run) {
        auto start = std::chrono::steady_clock::now();
        // There is no separate warm-up: the first run counts too, and the median keeps a single
        // slow one from deciding the result.
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return orvane::bench::median(times);
}

// find with the same facts a scan gives (path, modification time, size), its output thrown away.
void run_find(std::filesystem::path const& root)
{
    std::string program = "find";
    std::string folder = root.string();
    std::string type = "-type", regular = "f", printf_flag = "-printf", format = "%P %T@ %s\\n";
    // argv needs writable char pointers, so the words live in named strings that outlast the
    // spawn. The doubled backslash leaves the \n for find itself to interpret.
    char* argv[] = { program.data(), folder.data(), type.data(), regular.data(), printf_flag.data(), format.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // Returns an error number directly instead of -1, so any nonzero value means that no child was
    // started.
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
        std::cerr << "find could not be started" << std::endl;
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waiting inside the timed work makes the figure cover find's process start and its whole
    // listing.
    waitpid(pid, &status, 0);
}

}

int main()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
    // call.
    if (!::mkdtemp(pattern.data()))
        return 1;
    std::filesystem::path const base = pattern;
    orvane::App app(orvane::AppPaths { base / "data", base / "config", base / "data" });
    auto rels = generate_vault(base / "data/vault");

    size_t scanned = 0;
    double scan = median_ms([&] {
        auto entries = orvane::vault::vault_scan(app);
        // A failed scan counts as 0 files, which makes the final comparison fail.
        scanned = entries ? entries->size() : 0;
    });
    double find = median_ms([&] { run_find(base / "data/vault"); });
    size_t read = 0;
    double read_all = median_ms([&] {
        auto files = orvane::vault::vault_read_entries(app, rels);
        // On success this is the number of paths asked for, on failure 0.
        read = files ? rels.size() : 0;
    });

    std::cout << "vault_scan_files: " << scanned << " files" << std::endl;
    std::cout << "vault_scan: " << scan << " ms" << std::endl;
    std::cout << "find_printf: " << find << " ms" << std::endl;
    std::cout << "vault_read_entries: " << read_all << " ms" << std::endl;
    std::cout << "vault_read_entries_files: " << read << " files" << std::endl;

    std::error_code ignored;
    // The overload with an error code does not throw over a failed removal, so the result below
    // still decides the exit status.
    std::filesystem::remove_all(base, ignored);
    // Both counts must reach 200 * 50 = 10,000.
    return scanned == rels.size() && read == rels.size() ? 0 : 1;
}
