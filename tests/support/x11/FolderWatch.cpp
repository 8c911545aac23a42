/*
 * Watches one folder with a nonblocking inotify descriptor for creations, writes, closes after
 * writing and moves into it; callers poll fd() and call drain() after each wake.
 */
#include "support/x11/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace tilary::xtest {

FolderWatch::FolderWatch(const std::filesystem::path& folder) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0)
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_CLOSE_WRITE);
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

void FolderWatch::drain() {
    char buffer[4096];
    // The descriptor is nonblocking, so the loop ends at the first read that finds nothing and
    // returns -1.
    while (fd_ >= 0 && ::read(fd_, buffer, sizeof buffer) > 0) {
    }
}

} // namespace tilary::xtest
