#include "vault/vault_write.h"

#include "host/url_codec.h"
#include "vault/vault_path.h"

namespace orvane::vault {

Result<VaultEntry> write_vault_file(std::filesystem::path const& root, std::string const& rel, std::string_view content)
{
    auto target = resolve_vault_rel(root, rel);
    if (!target)
        return target.error();
    if (auto created = create_parent_folders(*target); !created)
        return created.error();
    auto name = target->filename().string();
    if (name.empty() || !is_valid_utf8(name))
        return make_error("잘못된 파일명입니다");

    if (auto failure = write_file_atomically(*target, content))
        return describe_write_failure(*failure);
    return file_meta_entry(*target, rel);
}

Result<void> create_parent_folders(std::filesystem::path const& target)
{
    auto parent = target.parent_path();
    if (parent.empty())
        return make_error("잘못된 저장 경로입니다");
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error)
        return make_error("폴더 생성 실패: " + error.message());
    return {};
}

Error describe_write_failure(AtomicWriteFailure const& failure)
{
    switch (failure.stage) {
    case WriteStage::Create:
        return make_error("파일 생성 실패: " + failure.cause);
    case WriteStage::Write:
        return make_error("파일 쓰기 실패: " + failure.cause);
    case WriteStage::Rename:
        break;
    }
    return make_error("파일 저장 실패: " + failure.cause);
}

}
