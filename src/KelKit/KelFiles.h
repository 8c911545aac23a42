#pragma once
// The one way the kit and the application read and replace their files: a whole regular file up
// to a size the caller picks, and a replacement that is complete or absent even after a power cut.

#include "KelKit/KelResult.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kel {

// Why a file could not be read or written; description() is meant for a log line.
class KelFileError {
public:
    enum class Kind {
        missing,        // nothing to read there: callers treat it as a first run
        notRegularFile, // a folder, FIFO, device or socket where a file should be
        tooLarge,       // more than the reader's cap
        readFailed,     // opening or reading failed (errorNumber says why)
        writeFailed,    // a step of a replacement failed (step and errorNumber say which and why)
    };

    KelFileError(Kind kind, std::filesystem::path path, int errorNumber, const char* step = "read");

    Kind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }
    // The errno value of the call that failed; 0 when no call failed (tooLarge, notRegularFile).
    int errorNumber() const { return errorNumber_; }
    // "cannot read /x: Permission denied", "cannot replace /x: No space left on device".
    std::string description() const;

private:
    Kind kind_;
    std::filesystem::path path_;
    int errorNumber_;
    const char* step_;
};

// The user's store is far smaller; anything above this is not one.
inline constexpr std::size_t kelStoreMaxFileBytes = 64u * 1024u * 1024u;

// The whole regular file at `path` if it holds at most `maxBytes`. Never blocks (a FIFO in
// place of the file is refused), and a missing file is told apart from every other failure.
KelResult<std::string, KelFileError> readFile(const std::filesystem::path& path, std::size_t maxBytes);

// Replaces (or creates) `path` with `bytes` and `permissions` (exactly: the umask does not apply).
// Either the old file or the complete new one is there afterwards, also after a crash or power
// cut; on failure the old file is untouched and no temporary file is left behind. The folder must
// exist. One failure comes after the new file is in place: step "flush the folder of" means the
// replacement was made but may not survive a power cut.
//
// Symbolic links are always followed (files kept in a dotfiles or sync folder and linked into
// place): the file replaced is where `path`'s chain of links ends, the temporary file is made
// beside it and the links stay as they are. A dangling link gets its target created when the
// target's folder exists. More than 40 links in a row fail with ELOOP.
KelResult<void, KelFileError> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                                  mode_t permissions);

// Where `path`'s chain of symbolic links ends: `path` itself when it is no link or does not
// exist; the target of a dangling link (which does not exist either). Fails on a loop (ELOOP) or
// when a link cannot be read.
KelResult<std::filesystem::path, KelFileError> finalLinkTarget(const std::filesystem::path& path);

// Removes the temporary files that writeFileAtomically(`target`) leaves when the process dies in
// the middle of a write: regular files of this user, in `target`'s folder, named exactly as that
// function names them. Any other file is left alone. Meant for start-up, before anything of this
// process writes `target`. Returns how many were removed.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& target);

} // namespace kel
