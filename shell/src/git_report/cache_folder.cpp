/*
 * Maps a repository address to a repeatable folder path: a shortened last part for people to read,
 * then a hash of the whole address to tell repositories apart. The same address text gives the
 * same folder, while another spelling, such as an added trailing slash, gives a different one. The
 * functions only compute strings and paths and create nothing on disk.
 */
#include "git_report/cache_folder.h"

namespace orvane::git_report {

namespace {

constexpr size_t NAME_LIMIT = 40;

bool is_name_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

std::string readable_name(std::string_view address)
{
    auto slash = address.rfind('/');
    auto last = slash == std::string_view::npos ? address : address.substr(slash + 1);
    while (last.ends_with(".git"))
        last.remove_suffix(4);
    std::string name;
    for (char c : last) {
        if (name.size() == NAME_LIMIT)
            break;
        if (is_name_character(c))
            name.push_back(c);
    }
    return name.empty() ? "repo" : name;
}

}

uint64_t fnv1a_64(std::string_view text)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : text) {
        // Without the cast, a negative char would sign-extend and flip the upper 56 bits of the
        // hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string cache_folder_name(std::string_view address)
{
    static char const* const HEX = "0123456789abcdef";
    std::string name = readable_name(address) + "-";
    uint64_t hash = fnv1a_64(address);
    // Highest four bits first, leading zeros kept, so the suffix has 16 digits.
    for (int shift = 60; shift >= 0; shift -= 4)
        name.push_back(HEX[(hash >> shift) & 0xF]);
    return name;
}

std::filesystem::path cache_folder_path(std::filesystem::path const& data_dir, std::string_view address)
{
    return data_dir / CACHE_ROOT_NAME / cache_folder_name(address);
}

std::filesystem::path unfinished_clone_path(std::filesystem::path const& cache_folder)
{
    auto path = cache_folder;
    path += ".tmp";
    return path;
}

}
