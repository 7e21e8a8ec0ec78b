/*
 * Answers questions about a folder that may hold a vault: where it really lies, whether two paths
 * overlap, whether it can be written to and what it contains. The comparisons work on path parts
 * and do not touch the disk, so both sides have to go through normalize_vault_path first. The
 * checks that read the disk turn a file system error into a plain answer, so a caller learns no
 * cause from it.
 */
#include "vault/vault_location.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "host/unique_fd.h"
#include "vault/directory.h"

namespace orvane::vault {

namespace {

// Components without the empty one a trailing separator leaves.
std::vector<std::filesystem::path> components(std::filesystem::path const& path)
{
    std::vector<std::filesystem::path> parts;
    for (auto const& part : path) {
        if (!part.empty())
            parts.push_back(part);
    }
    return parts;
}

// Climbs one parent at a time: for /a/b/c with only /a present it tries /a/b/c and /a/b, then
// returns /a. A relative path of which no part exists shrinks to an empty path.
std::filesystem::path nearest_existing(std::filesystem::path path)
{
    std::error_code error;
    while (!path.empty()) {
        if (std::filesystem::exists(path, error))
            return path;
        // The parent of "/" is "/" itself; without this stop the climb would not end if even that
        // failed the check.
        if (path == path.parent_path())
            break;
        path = path.parent_path();
    }
    return {};
}

uint64_t count_notes(Directory& folder)
{
    uint64_t count = 0;
    for (;;) {
        auto next = folder.next();
        // A failed read ends the count just as the end of the listing does, so the total can be
        // partial.
        if (!next || !*next)
            return count;
        auto const& entry = **next;
        if (entry.kind == EntryKind::Directory) {
            if (auto child = folder.open_child(entry.name))
                count += count_notes(*child);
        } else if (entry.kind == EntryKind::File && entry.name.ends_with(".md") && entry.name != "_folder.md") {
            ++count;
        }
    }
}

}

std::filesystem::path normalize_vault_path(std::filesystem::path const& path)
{
    std::error_code error;
    auto normal = std::filesystem::weakly_canonical(path, error);
    if (error)
        return path;
    // A missing tail may keep its trailing separator, so "/a/new/" becomes "/a/new". "/" has an
    // empty filename too, but no relative part, and stays as it is.
    if (normal.has_relative_path() && normal.filename().empty())
        normal = normal.parent_path();
    return normal;
}

bool same_vault_path(std::filesystem::path const& a, std::filesystem::path const& b)
{
    return components(a) == components(b);
}

bool lies_within(std::filesystem::path const& inner, std::filesystem::path const& outer)
{
    auto inner_parts = components(inner);
    auto outer_parts = components(outer);
    // std::equal reads as many inner parts as outer has, so a shorter inner must be turned away
    // first. Whole parts are compared: /a/vault2 is not within /a/vault, although its text begins
    // the same.
    if (outer_parts.size() > inner_parts.size())
        return false;
    return std::equal(outer_parts.begin(), outer_parts.end(), inner_parts.begin());
}

bool probe_writable(std::filesystem::path const& path)
{
    auto folder = nearest_existing(path);
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return false;
    auto probe = folder / (".orvane-write-probe-" + std::to_string(::getpid()));
    // O_NOFOLLOW makes the open fail on a link of that name instead of emptying the file behind
    // it.
    UniqueFd file(::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.is_open())
        return false;
    file.reset();
    ::unlink(probe.c_str());
    return true;
}

bool dir_is_empty(std::filesystem::path const& folder)
{
    auto opened = Directory::open(folder);
    if (!opened)
        return true;
    for (;;) {
        auto entry = opened->next();
        // A listing that breaks off midway proves nothing; call it not empty, so nothing is copied over it.
        if (!entry)
            return false;
        if (!*entry)
            return true;
        if ((*entry)->name != ".DS_Store")
            return false;
    }
}

bool looks_like_vault(std::filesystem::path const& folder)
{
    std::error_code error;
    return std::filesystem::is_directory(folder / "notes", error) || std::filesystem::is_directory(folder / ".lumoranote", error);
}

uint64_t count_notes_recursive(std::filesystem::path const& notes_folder)
{
    auto opened = Directory::open(notes_folder);
    return opened ? count_notes(*opened) : 0;
}

}
