#include "vault/vault_watcher.h"

#include <iostream>

namespace orvane::vault {

void start_vault_watcher(App&)
{
    // FIXME: The watcher is not built yet.
    std::cerr << "[vault] watcher 시작 실패: 볼트 감시는 아직 구현되지 않았습니다" << std::endl;
}

}
