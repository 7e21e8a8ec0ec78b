/*
 * Saves one vault file in a fixed order: check the rel, create and open its folders, step through
 * a link at its name, then write atomically inside the folder that is now open. Each step works on
 * the place the one before it left, and the first failure is returned with its own message.
 */
#include "vault/vault_write.h"

#include "host/url_codec.h"
#include "vault/system_text.h"
#include "vault/vault_path.h"
#include "vault/vault_place.h"

namespace orvane::vault {

Result<VaultEntry> write_vault_file(std::filesystem::path const& root, std::string const& rel, std::string_view content,
    AtomicWriteOptions const& options)
{
    auto target = resolve_vault_rel(root, rel);
    if (!target)
        return target.error();
    VaultPlace place;
    if (auto placed = open_parent_folders(root, *target, place); !placed)
        return placed.error();
    // The folders already exist by now, so a name refused here can leave new empty ones behind.
    if (place.name.empty() || !is_valid_utf8(place.name))
        return make_error("잘못된 파일명입니다");
    // Has to precede the write: the final rename would otherwise replace the link itself and leave
    // its target with the old content.
    if (int error = follow_file_link(*target, place))
        return make_error("파일 생성 실패: " + system_text(error));

    if (auto failure = write_file_atomically_at(place.folder.get(), place.name, content, options))
        return describe_write_failure(*failure);
    // After a link, place names the target file, yet the entry is still built with the rel the
    // caller asked for.
    return file_meta_entry(place.folder.get(), place.name, rel);
}

Result<void> open_parent_folders(std::filesystem::path const& root, std::filesystem::path const& target, VaultPlace& place)
{
    // A target of a single part, such as "a.md", has no parent.
    if (target.parent_path().empty())
        return make_error("잘못된 저장 경로입니다");
    if (int error = open_vault_place(root, target, CreateFolders::Yes, place))
        return make_error("폴더 생성 실패: " + system_text(error));
    return {};
}

Error describe_write_failure(AtomicWriteFailure const& failure)
{
    switch (failure.stage) {
    case WriteStage::Create:
        return make_error("파일 생성 실패: " + failure.cause);
    case WriteStage::Write:
        return make_error("파일 쓰기 실패: " + failure.cause);
    // Leaves the switch for the general save message below, which also serves a stage that no case
    // matches.
    case WriteStage::Rename:
        break;
    }
    return make_error("파일 저장 실패: " + failure.cause);
}

}
