#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/app.h"
#include "host/event_hub.h"
#include "host/result.h"

namespace orvane::vault {

inline constexpr char const* VAULT_CHANGED_EVENT = "vault-changed";

// Watches the vault root recursively and emits "vault-changed" until the program ends. Failures are
// printed; none reaches the caller.
void start_vault_watcher(App& app);

// A batch of changed paths as sorted, distinct rels: paths outside the root, the root itself, names
// that are not UTF-8 and ".part" files are left out.
std::vector<std::string> watcher_rel_paths(std::vector<std::filesystem::path> const& changed, std::filesystem::path const& root);

// The watching thread. Changes reach the page 500 ms after a path's last change, in batches.
class VaultWatcher {
public:
    // Watches from the moment it answers. Fails with "[vault] watcher 생성 실패: {}" or
    // "[vault] watcher 등록 실패: {}".
    static Result<std::unique_ptr<VaultWatcher>> start(std::filesystem::path root, EventHub& events);
    ~VaultWatcher();
    VaultWatcher(VaultWatcher const&) = delete;
    VaultWatcher& operator=(VaultWatcher const&) = delete;

private:
    struct Loop;
    explicit VaultWatcher(std::unique_ptr<Loop> loop);

    std::unique_ptr<Loop> m_loop;
    std::thread m_thread;
};

}
