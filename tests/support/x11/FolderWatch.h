#pragma once
// Wakes a wait on any change in one folder (inotify): waitUntil(..., {watch.fd()}).

#include <filesystem>

namespace tilary::xtest {

class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // -1 when inotify is unavailable: waits then fall back to their re-check interval.
    int fd() const { return fd_; }
    // Reads the pending notifications, so that the descriptor stops being readable.
    void drain();

private:
    int fd_ = -1;
};

} // namespace tilary::xtest
