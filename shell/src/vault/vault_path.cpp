/*
 * Turns a vault-relative string into a path below the root by its text alone, without looking at
 * the disk, so links are left for whoever opens the result.
 */
#include "vault/vault_path.h"

#include <string_view>

namespace orvane::vault {

namespace {

bool has_drive_prefix(std::string_view rel)
{
    auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return rel.size() >= 2 && is_letter(rel[0]) && rel[1] == ':';
}

}

Result<std::filesystem::path> resolve_vault_rel(std::filesystem::path const& root, std::string const& rel)
{
    auto refuse = [&] { return make_error("잘못된 vault 경로입니다: " + rel); };
    // The explicit length 2 keeps the NUL in the searched set; a plain literal would end before
    // it.
    if (rel.empty() || rel.front() == '/' || has_drive_prefix(rel) || rel.find_first_of(std::string_view("\\\0", 2)) != std::string::npos)
        return refuse();
    std::filesystem::path target = root;
    bool first = true;
    // "a//./b.md" splits into "a", "", "." and "b.md" and gives root/a/b.md. After the last part
    // start is size + 1, which ends the loop.
    for (size_t start = 0; start <= rel.size();) {
        auto end = rel.find('/', start);
        if (end == std::string::npos)
            end = rel.size();
        std::string_view part(rel.data() + start, end - start);
        start = end + 1;
        if (part == "..")
            return refuse();
        if (part == ".") {
            if (first)
                return refuse();
            continue;
        }
        first = false;
        if (!part.empty())
            target /= std::string(part);
    }
    return target;
}

}
