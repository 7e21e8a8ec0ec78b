// Saves random notes and attachments through the vault commands until it is killed, writing each
// step to a journal first. At start it checks that the vault it finds reads back whole.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "host/app.h"
#include "reliability/crash_journal.h"
#include "vault/vault_commands.h"

using namespace orvane;

namespace {

// Unicode names, some in folders that a rename or write has to create.
std::vector<std::string> const NOTE_NAMES = {
    "notes/회의록.md",
    "notes/프로젝트/계획 2026.md",
    "notes/emoji 😀 note.md",
    "notes/Ünïcödé/naïve café.md",
    "notes/日本語/メモ.md",
    "notes/plain.md",
    "notes/깊은/폴더/안의/노트.md",
    "notes/spaces and (brackets).md",
};

// Append-only record of the steps. A W, A or R line with tab-separated fields announces a step,
// and "ok" or "failed" closes it, so a last step without a closing line is the one the kill
// interrupted. O_APPEND keeps the lines of earlier starts.
class Journal {
public:
    explicit Journal(char const* file)
        : m_fd(::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644))
    {
    }
    // One write per line, so a kill never leaves half a line that parses.
    void line(std::string const& text)
    {
        std::string whole = text + "\n";
        // A short or failed write, or a file that never opened, ends the process at once with code
        // 4, since going on would change the vault without a record.
        if (::write(m_fd, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size()))
            std::_Exit(4);
    }
    void end(Result<Json> const& result) { line(result ? "ok" : "failed\t" + result.error().message); }

private:
    int m_fd;
};

// Sizes spread evenly over the orders of magnitude up to 1 MiB, so small and large saves both occur.
size_t random_size(std::mt19937_64& random, size_t minimum)
{
    // The exponent runs from 0 to about 13.86. Its midpoint, 6.93, gives about 1023 bytes, so
    // roughly half the sizes stay below 1 KiB. An exponent of 0 gives 1 - 1 = 0, which the minimum
    // then raises.
    std::uniform_real_distribution<double> exponent(0, std::log(1024.0 * 1024.0));
    return std::max(minimum, static_cast<size_t>(std::exp(exponent(random))) - 1);
}

std::string random_text(std::mt19937_64& random)
{
    static std::vector<std::string> const PIECES = { "a", "Z", " ", "\n", "# ", "한", "글", "노트", "😀", "🇰🇷", "é", "日本", "—", "\t" };
    size_t size = random_size(random, 0);
    std::string text;
    // The longest piece, the flag, takes 8 bytes, so the text passes size by at most 7. Pieces are
    // added whole, which keeps the text valid UTF-8.
    text.reserve(size + 8);
    std::uniform_int_distribution<size_t> pick(0, PIECES.size() - 1);
    while (text.size() < size)
        text += PIECES[pick(random)];
    return text;
}

std::string random_bytes(std::mt19937_64& random)
{
    // At least one byte, so no attachment is empty.
    std::string bytes(random_size(random, 1), '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

std::string random_attachment_path(std::mt19937_64& random)
{
    static char const* const HEX = "0123456789abcdef";
    std::string path = "2026-12/";
    for (int i = 0; i < 16; ++i)
        path += HEX[random() % 16];
    return path + (random() % 4 == 0 ? ".orig.png" : ".webp");
}

}

int main()
{
    char const* journal_file = std::getenv("ORVANE_CRASH_JOURNAL");
    char const* seed = std::getenv("ORVANE_CRASH_SEED");
    auto paths = resolve_app_paths();
    // Exit codes tell the outcomes apart: 2 for missing settings, 3 for a vault that does not read
    // back, 4 for a journal that cannot be written.
    if (!journal_file || !seed || !paths) {
        std::cerr << "usage: ORVANE_CRASH_JOURNAL=<file> ORVANE_CRASH_SEED=<n> with HOME or XDG_DATA_HOME set" << std::endl;
        return 2;
    }
    App app(*paths);

    // The next start sees a vault that scans and reads back completely.
    auto scanned = vault::vault_scan(app);
    if (!scanned) {
        std::cout << "inconsistent: " << scanned.error().message << std::endl;
        return 3;
    }
    std::vector<std::string> notes;
    for (auto const& entry : *scanned) {
        auto rel = entry["rel"].get<std::string>();
        if (rel.starts_with("notes/"))
            notes.push_back(rel);
    }
    if (auto read = vault::vault_read_entries(app, notes); !read) {
        std::cout << "inconsistent: " << read.error().message << std::endl;
        return 3;
    }
    // endl flushes, so a reader of the output learns at once that the checks passed and the saving
    // begins.
    std::cout << "ready " << scanned->size() << std::endl;

    Journal journal(journal_file);
    // A seed repeats the same steps only on a vault with the same notes, because renames pick from
    // the list found at start.
    std::mt19937_64 random(std::strtoull(seed, nullptr, 10));
    std::uniform_int_distribution<size_t> pick_name(0, NOTE_NAMES.size() - 1);
    for (;;) {
        // Of the four values two write a note, one saves an attachment and one renames.
        auto choice = random() % 4;
        if (choice < 2) {
            auto rel = NOTE_NAMES[pick_name(random)];
            auto text = random_text(random);
            // Journalled before the write with the digest of the new text, so after a kill the
            // file can be matched against this step.
            journal.line("W\t" + rel + "\t" + testing::content_digest(text));
            auto written = vault::vault_write(app, rel, text);
            journal.end(written);
            // notes holds each existing name once; a repeated write must not list it twice.
            if (written && std::find(notes.begin(), notes.end(), rel) == notes.end())
                notes.push_back(rel);
        } else if (choice == 2) {
            auto path = random_attachment_path(random);
            CommandRequest request { "save_attachment", Bytes { random_bytes(random) }, { { "rel-path", path } } };
            // The bytes now live only in the request, so the digest is taken from there.
            journal.line("A\tattachments/" + path + "\t" + testing::content_digest(std::get<Bytes>(request.payload).data));
            journal.end(vault::save_attachment(app, request));
        } else if (!notes.empty()) {
            auto from_index = random() % notes.size();
            auto to = NOTE_NAMES[pick_name(random)];
            // Skipped before anything is journalled, so no step is left without its closing line.
            if (to == notes[from_index])
                continue;
            journal.line("R\t" + notes[from_index] + "\t" + to);
            auto renamed = vault::vault_rename(app, notes[from_index], to);
            journal.end(renamed);
            if (renamed) {
                // The list changes only after a successful rename. If the target was already
                // listed, the list ends up one shorter.
                notes.erase(notes.begin() + static_cast<long>(from_index));
                if (std::find(notes.begin(), notes.end(), to) == notes.end())
                    notes.push_back(to);
            }
        }
    }
}
