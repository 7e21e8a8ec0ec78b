/*
 * Checks an attachment's path and content, then writes it below the vault root without replacing
 * anything. The path test comes first, because the path is joined to the root as given. Parent
 * folders are then opened, and both the existence test and the write work relative to that open
 * folder. An existing name is reported with the same coded error whether it is found before the
 * write or during it.
 */
#include "vault/attachment_file.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include "host/atomic_write.h"
#include "vault/vault_write.h"

namespace orvane::vault {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

bool is_month_folder(std::string_view part)
{
    return part.size() == 7 && is_digit(part[0]) && is_digit(part[1]) && is_digit(part[2]) && is_digit(part[3])
        && part[4] == '-' && is_digit(part[5]) && is_digit(part[6]);
}

bool is_attachment_name(std::string_view name)
{
    constexpr size_t ID_LENGTH = 16;
    // Something must follow the sixteen digits, so the loop below stays within the name.
    if (name.size() <= ID_LENGTH)
        return false;
    for (size_t i = 0; i < ID_LENGTH; ++i) {
        if (!is_lower_hex(name[i]))
            return false;
    }
    auto rest = name.substr(ID_LENGTH);
    // Matches six characters but removes five, keeping the dot: ".orig.png" becomes ".png" and is
    // compared as a plain extension.
    if (rest.starts_with(".orig."))
        rest.remove_prefix(5);
    constexpr std::array<std::string_view, 6> EXTENSIONS = { ".jpeg", ".webp", ".png", ".jpg", ".gif", ".svg" };
    for (auto extension : EXTENSIONS) {
        if (rest == extension)
            return true;
    }
    return false;
}

// The temporary name: the last extension replaced by "part" ("<id>.part", "<id>.orig.part").
std::filesystem::path part_path_of(std::filesystem::path const& target)
{
    auto part = target;
    part.replace_extension(".part");
    return part;
}

}

bool is_attachment_path(std::string_view path)
{
    auto slash = path.find('/');
    if (slash == std::string_view::npos)
        return false;
    // Splits at the first slash only. A second one ends up in the name, where no accepted form
    // contains a slash, so deeper paths are refused.
    return is_month_folder(path.substr(0, slash)) && is_attachment_name(path.substr(slash + 1));
}

Result<std::string> save_attachment_file(std::filesystem::path const& root, std::string const& path, std::string_view bytes)
{
    if (!is_attachment_path(path))
        return make_error("잘못된 첨부 경로입니다: " + path);
    if (bytes.empty())
        return make_error("빈 파일은 저장할 수 없습니다");
    if (bytes.size() > MAX_ATTACHMENT_BYTES)
        return make_error("이미지가 너무 큽니다 (최대 50MB)");
    auto target = root / "attachments" / path;
    VaultPlace place;
    if (auto created = open_parent_folders(root, target, place); !created)
        return created.error();
    auto const exists_message = "동일한 이름의 첨부가 이미 존재합니다";
    struct stat status;
    // Saves writing the data when the name is already taken. Symbolic links are not followed, so
    // even a dangling link counts as existing.
    if (::fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return make_coded_error(ALREADY_EXISTS, exists_message);
    // Keep: a file that appears at the name meanwhile is not replaced either.
    auto failure = write_file_atomically_at(place.folder.get(), place.name, bytes,
        AtomicWriteOptions { part_path_of(target), ExistingTarget::Keep, std::nullopt });
    if (!failure)
        return path;
    // The name was free at the first test but taken by the time of the rename.
    if (failure->stage == WriteStage::Rename && failure->code == EEXIST)
        return make_coded_error(ALREADY_EXISTS, exists_message);
    return describe_write_failure(*failure);
}

}
