#include "vault/vault_root.h"

namespace orvane::vault {

Result<std::filesystem::path> resolve_vault_root(AppPaths const& paths)
{
    // FIXME: Read vault.json; until the vault commands exist the default folder is the root.
    if (paths.data_dir.empty())
        return make_error("앱 데이터 폴더를 찾을 수 없습니다: no data folder");
    return paths.data_dir / "vault";
}

}
