/*
 * Watches the vault on a thread of its own and sends changed paths to the event hub in batches.
 * start builds the Loop, registers the watch and only then starts the thread, which sleeps in poll
 * until a file changes, a pending path is due or the stop descriptor is written. Changes pass from
 * the tree watch into the debouncer, and from there through watcher_rel_paths to the hub. The
 * destructor signals the stop descriptor and waits for the thread, so the Loop outlives its use.
 */
#include "vault/vault_watcher.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "host/unique_fd.h"
#include "host/url_codec.h"
#include "vault/change_debouncer.h"
#include "vault/tree_watch.h"
#include "vault/system_text.h"
#include "vault/vault_root.h"

namespace orvane::vault {

namespace {

constexpr auto DEBOUNCE = std::chrono::milliseconds(500);
constexpr auto DEBOUNCE_TICK = std::chrono::milliseconds(125);

void report(std::string const& line) { std::cerr << line << std::endl; }

}

// State of the watching thread. start sets it up before the thread exists; afterwards the owner
// touches only stop_fd, until the thread has been joined.
struct VaultWatcher::Loop {
    std::filesystem::path root;
    EventHub& events;
    TreeWatch tree;
    UniqueFd stop_fd;
    ChangeDebouncer debouncer { DEBOUNCE, DEBOUNCE_TICK };

    void run();
    void deliver_ready();
};

void VaultWatcher::Loop::run()
{
    auto problem = [](std::string const& message) { report("[vault] watcher 오류: " + message); };
    for (;;) {
        // With nothing pending, -1 lets poll sleep until a descriptor has something to report.
        int timeout = -1;
        if (auto check = debouncer.next_check()) {
            // Rounded up, because rounding down would turn a remaining 0.4 ms into 0 and make the
            // loop spin until the check is due.
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(*check - ChangeDebouncer::Clock::now());
            // An overdue check gives a negative wait, which poll would take as waiting without
            // limit; 0 makes it return at once.
            timeout = static_cast<int>(std::max<int64_t>(0, wait.count()));
        }
        pollfd fds[2] = { { tree.fd(), POLLIN, 0 }, { stop_fd.get(), POLLIN, 0 } };
        // An interrupted wait is no failure: both revents are 0, so the turn goes straight to the
        // delivery and polls again.
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
            problem(system_text(errno));
            return;
        }
        // Stopping comes first: changes still waiting in the debouncer are not delivered.
        if (fds[1].revents)
            return;
        if (fds[0].revents) {
            // One time for everything read together, so the two names of a rename leave together.
            auto now = ChangeDebouncer::Clock::now();
            tree.read_events([&](std::filesystem::path const& path) { debouncer.note(path.string(), now); }, problem);
        }
        // Runs on every turn, not only after file events, since a path becomes due when poll times
        // out.
        deliver_ready();
    }
}

void VaultWatcher::Loop::deliver_ready()
{
    auto ready = debouncer.take_ready(ChangeDebouncer::Clock::now());
    if (ready.empty())
        return;
    std::vector<std::filesystem::path> changed(ready.begin(), ready.end());
    auto rels = watcher_rel_paths(changed, root);
    // A batch of nothing but ".part" files leaves no rels, and then no event is sent.
    if (!rels.empty())
        events.emit(VAULT_CHANGED_EVENT, Json(rels));
}

std::vector<std::string> watcher_rel_paths(std::vector<std::filesystem::path> const& changed, std::filesystem::path const& root)
{
    std::vector<std::string> rels;
    // The separator at the end keeps siblings out: with root /v the prefix is "/v/", so
    // /v/notes/a.md gives "notes/a.md" and /v2/a.md is dropped. A root of "/" already ends in one
    // and gets no second.
    std::string const prefix = root.string() + (root.string().ends_with('/') ? "" : "/");
    for (auto const& path : changed) {
        auto text = path.string();
        if (!text.starts_with(prefix))
            continue;
        auto rel = text.substr(prefix.size());
        if (rel.empty() || rel.ends_with(".part") || !is_valid_utf8(rel))
            continue;
        rels.push_back(std::move(rel));
    }
    std::sort(rels.begin(), rels.end());
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    rels.erase(std::unique(rels.begin(), rels.end()), rels.end());
    return rels;
}

// m_loop is declared before m_thread and so is set before the thread starts. The thread gets the
// Loop's plain address, which stays the same when the owning pointer moves.
VaultWatcher::VaultWatcher(std::unique_ptr<Loop> loop)
    : m_loop(std::move(loop))
    , m_thread([loop = m_loop.get()] { loop->run(); })
{
}

VaultWatcher::~VaultWatcher()
{
    // An eventfd takes an 8-byte integer; a counter above zero makes it readable, which wakes the
    // poll.
    uint64_t one = 1;
    if (::write(m_loop->stop_fd.get(), &one, sizeof one) < 0)
        report("[vault] watcher 오류: " + system_text(errno));
    // The join must finish before the members go: the thread still uses the Loop, and destroying a
    // joinable std::thread terminates the program.
    m_thread.join();
}

Result<std::unique_ptr<VaultWatcher>> VaultWatcher::start(std::filesystem::path root, EventHub& events)
{
    auto tree = TreeWatch::create();
    if (!tree)
        return make_error("[vault] watcher 생성 실패: " + tree.error().message);
    std::unique_ptr<Loop> loop(new Loop { std::move(root), events, std::move(*tree) });
    loop->stop_fd.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!loop->stop_fd.is_open())
        return make_error("[vault] watcher 생성 실패: " + system_text(errno));
    auto watched = loop->tree.watch(loop->root, [](std::string const& message) { report("[vault] watcher 오류: " + message); });
    if (!watched)
        return make_error("[vault] watcher 등록 실패: " + watched.error().message);
    return std::unique_ptr<VaultWatcher>(new VaultWatcher(std::move(loop)));
}

void start_vault_watcher(App& app)
{
    auto root = resolve_vault_root(app.paths());
    if (!root) {
        report("[vault] watcher 시작 실패: " + root.error().message);
        return;
    }
    // The folders are made before the watch is set, so that there is a root to register.
    if (auto ensured = ensure_vault_dirs(*root); !ensured) {
        report("[vault] watcher 시작 실패: " + ensured.error().message);
        return;
    }
    try {
        auto watcher = VaultWatcher::start(*root, app.events());
        if (!watcher) {
            report(watcher.error().message);
            return;
        }
        // Held by the application, so it stops before the event hub it reports through goes away.
        app.keep_service(std::shared_ptr<VaultWatcher>(std::move(*watcher)));
    } catch (std::system_error const& error) {
        report(std::string("failed to spawn thread: ") + error.what());
        std::abort();
    }
}

}
