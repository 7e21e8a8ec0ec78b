/*
 * Wraps one inotify descriptor: watch_folder adds folders to it, and read_waiting drains its
 * queue, turning each kernel record into a FolderEvent for the sink. The event's name points into
 * read_waiting's buffer, so a sink that keeps it beyond the call must copy it.
 */
#include "host/inotify.h"

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

namespace orvane {

namespace {

// IN_ONLYDIR makes adding a path that is not a folder fail, and IN_EXCL_UNLINK ends reports about
// entries that are unlinked but still open.
constexpr uint32_t WATCH_MASK = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_DELETE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

}

Result<Inotify> Inotify::create()
{
    UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd.is_open())
        return make_system_error(errno);
    return Inotify(std::move(fd));
}

Result<int> Inotify::watch_folder(std::filesystem::path const& folder, FollowLinks follow) const
{
    int watch = ::inotify_add_watch(m_fd.get(), folder.c_str(), follow == FollowLinks::Yes ? WATCH_MASK : WATCH_MASK | IN_DONT_FOLLOW);
    if (watch < 0)
        return make_system_error(errno);
    return watch;
}

void Inotify::unwatch(int watch) const { ::inotify_rm_watch(m_fd.get(), watch); }

Result<void> Inotify::read_waiting(EventSink const& sink) const
{
    // The alignment allows the records to be read in place as inotify_event.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        ssize_t length = ::read(m_fd.get(), buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            // The descriptor is non-blocking, so an empty queue shows up as EAGAIN, the normal way
            // out.
            if (errno == EAGAIN)
                return {};
            return make_system_error(errno);
        }
        for (ssize_t offset = 0; offset < length;) {
            auto const* event = reinterpret_cast<inotify_event const*>(buffer + offset);
            // Moves on before the record is handled, so the overflow branch can simply continue.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                sink(FolderEvent { .overflow = true });
                continue;
            }
            // The name is padded with NULs to the event's length.
            sink(FolderEvent {
                .watch = event->wd,
                .name = event->len > 0 ? std::string_view(event->name) : std::string_view(),
                .is_folder = (event->mask & IN_ISDIR) != 0,
                .arrived = (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0,
                .moved_away = (event->mask & IN_MOVED_FROM) != 0,
                .watch_ended = (event->mask & IN_IGNORED) != 0,
            });
        }
    }
}

}
