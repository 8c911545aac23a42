#pragma once
// Reading a whole file with plain POSIX calls. The one implementation of reading: the kit's file
// helpers are built on it, and backends, which cannot use the kit, call it directly.

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

enum class FileReadStatus {
    read,           // bytes hold the whole file
    missing,        // nothing at the path, or a part of it is not a folder
    notRegularFile, // a folder, FIFO, device or socket: refused without reading (a FIFO would block)
    tooLarge,       // more than the caller's cap
    failed,         // opening or reading failed; error says why
};

struct FileReadOutcome {
    FileReadStatus status = FileReadStatus::failed;
    std::string bytes; // only with FileReadStatus::read
    int error = 0;     // errno of the call that failed; 0 when none did
};

// The whole regular file at `path`, at most `maxBytes` long. Never blocks on a FIFO or a device,
// never makes a terminal the controlling one, and the descriptor never leaks into a child.
FileReadOutcome readWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

} // namespace platform
