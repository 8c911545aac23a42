/*
 * Tests for the file helpers: readFile with a byte cap, writeFileAtomically, finalLinkTarget and
 * removeStaleTemporaryFiles. A failure comes back as a KelFileError carrying a kind, the errno (0
 * when there is none), the path as passed and a description naming that path. Atomic writes are
 * judged by what they leave in the folder: only the target with the exact requested mode, no
 * temporary file, the old contents intact after a failure, and symlinks kept while their final
 * target is replaced. Cases that need permission bits to be enforced are skipped when
 * PermissionBitsApply reports that they do not hold.
 */
#include "KelKit/KelFiles.h"
#include "support/PermissionBitsApply.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using kel::KelFileError;
using testsupport::PermissionBitsApply;
using testsupport::TempFolder;
using testsupport::writeFile;
using Kind = KelFileError::Kind;

namespace {

// Sorted so comparisons do not depend on directory iteration order; hidden entries are listed too,
// which is how a leftover temporary file would show up.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits; a failed stat gives 0, which no expected mode here equals.
mode_t modeOf(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Reads `path` on this thread; if that has not returned within a bound, a writer opens the FIFO,
// which releases a reader stuck waiting for one, and the test fails instead of hanging.
std::pair<kel::KelResult<std::string, KelFileError>, bool> readFifoWithBound(const fs::path& fifo) {
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false, blocked = false;
    // On timeout, O_NONBLOCK makes the write-side open fail at once rather than hang when no
    // reader has the FIFO open; either way its result is ignored, and closing a successful open
    // lets a waiting reader see end of file.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // The predicate covers both a spurious wakeup and a notify that arrives before the wait
        // starts.
        if (done.wait_for(lock, std::chrono::seconds(10), [&] { return returned; })) return;
        blocked = true;
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    });
    auto result = kel::readFile(fifo, 1024);
    {
        // returned is set under the mutex so the watchdog cannot miss it between checking the
        // predicate and going to sleep.
        std::lock_guard lock(mutex);
        returned = true;
    }
    done.notify_one();
    // Joined before returning because the watchdog captures this function's locals by reference.
    watchdog.join();
    return {std::move(result), blocked};
}

} // namespace

// Each case builds its entry at tmp/name, reads it with the given cap and expects either exactly
// those bytes or a failure with the listed kind and errno, the path as passed, and a description
// naming it.
TEST(KelFiles, ReadFileReturnsTheBytesOrSaysWhyNot) {
    TempFolder tmp;
    std::string large(200 * 1024, '\0'); // several reads' worth, with NUL bytes
    // Byte i is i * 7 mod 256; 7 and 256 share no factor, so the pattern covers all 256 values,
    // repeats every 256 bytes and puts a NUL at each multiple of 256 (i = 37 gives 259, stored as
    // 3).
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7);

    struct Case {
        const char* name; // also where, in the folder
        std::function<void(const fs::path&)> makeAt;
        std::size_t cap;
        std::optional<std::string> bytes; // expected contents, or
        Kind kind;                        // the failure
        // Stays 0 for failures without an errno, such as tooLarge and notRegularFile.
        int errorNumber = 0;
    };
    // ENOENT and a non-folder path component (ENOTDIR) both report missing. A folder and a link to
    // a character device report notRegularFile, so the type is judged on the followed target. The
    // cap is inclusive: exactly cap bytes read, one byte more fails as tooLarge. Successful cases
    // fill kind only because the field needs a value; it is not checked when bytes is set.
    const std::vector<Case> cases = {
        {"missing", [](const fs::path&) {}, 64, std::nullopt, Kind::missing, ENOENT},
        {"a file/under it", [](const fs::path& p) { writeFile(p.parent_path(), "x"); }, 64, std::nullopt,
         Kind::missing, ENOTDIR},
        {"empty", [](const fs::path& p) { writeFile(p, ""); }, 64, "", Kind::missing},
        {"regular", [](const fs::path& p) { writeFile(p, "{\"a\": 1}\n"); }, 64, "{\"a\": 1}\n",
         Kind::missing},
        {"large at the cap", [&](const fs::path& p) { writeFile(p, large); }, large.size(), large,
         Kind::missing},
        {"one byte over the cap", [&](const fs::path& p) { writeFile(p, large); }, large.size() - 1,
         std::nullopt, Kind::tooLarge},
        {"link to a file", [&](const fs::path& p) { fs::create_symlink(writeFile(tmp / "target", "t"), p); },
         64, "t", Kind::missing},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, 64, std::nullopt,
         Kind::notRegularFile},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, 64, std::nullopt,
         Kind::notRegularFile},
        {"link loop", [](const fs::path& p) { fs::create_symlink(p, p); }, 64, std::nullopt, Kind::readFailed,
         ELOOP},
        {"unreadable", [](const fs::path& p) { fs::permissions(writeFile(p, "secret"), fs::perms::none); },
         64, std::nullopt, Kind::readFailed, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = tmp / c.name;
        c.makeAt(path);
        const PermissionBitsApply bits;
        // The check runs after makeAt so the entry exists either way; the EACCES case is skipped
        // when permission bits do not apply, since it then cannot produce that errno.
        if (!bits.holds() && c.errorNumber == EACCES) continue;
        const auto read = kel::readFile(path, c.cap);
        if (c.bytes) {
            ASSERT_TRUE(read.ok()) << read.error().description();
            EXPECT_EQ(*read, *c.bytes);
            continue;
        }
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().kind(), c.kind);
        EXPECT_EQ(read.error().errorNumber(), c.errorNumber);
        // The reported path is the one passed in, including for the case whose failure lies in a
        // parent component.
        EXPECT_EQ(read.error().path(), path);
        EXPECT_NE(read.error().description().find(path.string()), std::string::npos)
            << read.error().description();
    }
}

// The FIFO carries the store's file name, so a FIFO placed where the store lives must be refused
// with this exact description, and the bounded read reports whether the watchdog had to release
// it.
TEST(KelFiles, ReadFileRefusesAFifoWithoutWaitingForAWriter) {
    TempFolder tmp;
    const fs::path fifo = tmp / "tilary-store.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto [read, blocked] = readFifoWithBound(fifo);
    EXPECT_FALSE(blocked) << "reading the FIFO waited for a writer";
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind(), Kind::notRegularFile);
    EXPECT_EQ(read.error().description(), "cannot read " + fifo.string() + ": not a regular file");
}

// Every case gets a fresh folder, then checks the contents, the exact mode and that the folder
// holds nothing but the target.
TEST(KelFiles, WriteFileAtomicallyLeavesExactlyTheNewFileWithTheCallersPermissions) {
    struct Case {
        const char* name;
        std::optional<std::string> before; // an existing file, 0644
        std::string bytes;
        mode_t permissions;
    };
    // The large case has an odd byte count, so it is not a whole number of any power-of-two buffer
    // size.
    const std::vector<Case> cases = {
        {"new, private", std::nullopt, "{\"profiles\": []}\n", 0600},
        {"new, readable by all", std::nullopt, "[Desktop Entry]\n", 0644},
        {"replaces, and narrows the old permissions", "old contents that are longer", "new", 0600},
        {"replaces with nothing", "old", "", 0600},
        {"large", std::nullopt, std::string(3 * 1024 * 1024 + 17, 'x'), 0640},
    };
    // The umask would narrow 0644 to 0600 if the permissions came from open().
    const mode_t oldMask = ::umask(077);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const fs::path file = tmp / "state.json";
        if (c.before) {
            writeFile(file, *c.before);
            // The old file is 0644, so the 0600 cases show that the mode is set from the caller
            // and not inherited from the file being replaced.
            fs::permissions(file, static_cast<fs::perms>(0644));
        }
        const auto written = kel::writeFileAtomically(file, c.bytes, c.permissions);
        ASSERT_TRUE(written.ok()) << written.error().description();
        EXPECT_EQ(testsupport::readFile(file), c.bytes);
        EXPECT_EQ(modeOf(file), c.permissions);
        EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"state.json"});
    }
    ::umask(oldMask);
}

// Each case arranges a failure, tries to write 4096 bytes, undoes the arrangement, and then
// requires kind writeFailed with the case's errno, a description naming the file, the folder's
// entries unchanged and the old contents still readable.
TEST(KelFiles, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* name;
        // Prepares the failure in `folder` holding `file`; returns what undoes it, if anything must be.
        std::function<std::function<void()>(const fs::path& folder, const fs::path& file)> arrange;
        int errorNumber;
    };
    const std::vector<Case> cases = {
        {"read-only folder",
         [](const fs::path& folder, const fs::path&) -> std::function<void()> {
             // Without write permission on the folder no new entry can be made beside the target;
             // the undo gives the owner full access back.
             fs::permissions(folder, static_cast<fs::perms>(0555));
             return [folder] { fs::permissions(folder, fs::perms::owner_all); };
         },
         EACCES},
        {"folder missing",
         [](const fs::path&, const fs::path& file) -> std::function<void()> {
             // The file goes first because a folder must be empty to be removed; with the folder
             // gone, the later listing and contents checks are skipped.
             fs::remove(file);
             fs::remove(file.parent_path());
             return nullptr;
         },
         ENOENT},
        {"a folder in the file's place",
         [](const fs::path&, const fs::path& file) -> std::function<void()> {
             // The folder in the file's place holds a file, whose "old" contents the end of the
             // loop reads in place of the target's.
             fs::remove(file);
             writeFile(file / "kept", "old");
             return nullptr;
         },
         EISDIR},
        {"disk refuses more bytes",
         [](const fs::path&, const fs::path&) -> std::function<void()> {
             // A file size limit fails write() the way a full disk does (SIGXFSZ ignored: EFBIG).
             rlimit saved{};
             ::getrlimit(RLIMIT_FSIZE, &saved);
             // The 1024-byte limit is below the 4096 bytes written, so the write fails partway.
             // Only the soft limit is lowered, so the undo can raise it back to the saved value.
             rlimit small = saved;
             small.rlim_cur = 1024;
             ::setrlimit(RLIMIT_FSIZE, &small);
             const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
             // saved and the previous handler are captured by value because the undo runs after
             // this lambda has returned.
             return [saved, oldHandler] {
                 ::setrlimit(RLIMIT_FSIZE, &saved);
                 std::signal(SIGXFSZ, oldHandler);
             };
         },
         EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const fs::path folder = tmp / "store";
        const fs::path file = writeFile(folder / "tilary-store.json", "old");
        // The listing is taken after arranging, so the later comparison shows that the failed
        // write itself added and removed nothing.
        const std::function<void()> undo = c.arrange(folder, file);
        const bool exists = fs::exists(folder);
        const std::vector<std::string> before = exists ? namesIn(folder) : std::vector<std::string>{};
        std::optional<kel::KelResult<void, KelFileError>> written;
        {
            const PermissionBitsApply bits;
            // A skipped EACCES case must still undo its arrangement, or the folder would stay
            // read-only.
            if (!bits.holds() && c.errorNumber == EACCES) {
                if (undo) undo();
                continue;
            }
            written = kel::writeFileAtomically(file, std::string(4096, 'n'), 0600);
        }
        // Undo runs before any assertion, so a failing ASSERT cannot leave the size limit, signal
        // handler or folder mode in place for later cases.
        if (undo) undo();
        ASSERT_FALSE(written->ok());
        EXPECT_EQ(written->error().kind(), Kind::writeFailed);
        EXPECT_EQ(written->error().errorNumber(), c.errorNumber) << written->error().description();
        EXPECT_NE(written->error().description().find(file.string()), std::string::npos);
        EXPECT_EQ(fs::exists(folder), exists);
        if (!exists) continue;
        EXPECT_EQ(namesIn(folder), before);
        EXPECT_EQ(testsupport::readFile(fs::is_regular_file(file) ? file : file / "kept"), "old");
    }
}

// The write follows any chain of links to the final target, gives it the requested mode and
// replaces only that file; the link itself stays, nothing appears beside the link, and no
// temporary file remains beside the target.
TEST(KelFiles, WriteThroughASymlinkReplacesTheTargetAndKeepsTheLink) {
    struct Case {
        const char* name;
        // Makes `link` in `home` point (possibly through other links) at a file in `dotfiles`.
        std::function<void(const fs::path& home, const fs::path& dotfiles, const fs::path& link)> arrange;
        fs::path target; // relative to `dotfiles`
        bool targetExistedBefore;
    };
    const std::vector<Case> cases = {
        {"absolute link",
         [](const fs::path&, const fs::path& dotfiles, const fs::path& link) {
             fs::create_symlink(writeFile(dotfiles / "store.json", "old"), link);
         },
         "store.json", true},
        {"relative link into another folder",
         [](const fs::path&, const fs::path& dotfiles, const fs::path& link) {
             writeFile(dotfiles / "store.json", "old");
             // The relative target is resolved from the link's folder: from home,
             // ../dotfiles/store.json names tmp/dotfiles/store.json.
             fs::create_symlink("../dotfiles/store.json", link);
         },
         "store.json", true},
        {"a chain of two links",
         [](const fs::path& home, const fs::path& dotfiles, const fs::path& link) {
             writeFile(dotfiles / "real.json", "old");
             fs::create_symlink(dotfiles / "real.json", dotfiles / "middle.json");
             fs::create_symlink(dotfiles / "middle.json", home / "hop");
             // The chain runs link → home/hop → dotfiles/middle.json → dotfiles/real.json, so the
             // write must follow three links to reach real.json.
             fs::create_symlink("hop", link);
         },
         "real.json", true},
        {"a dangling link gets its target created",
         [](const fs::path&, const fs::path& dotfiles, const fs::path& link) {
             // The link points at a file that does not exist yet; the write creates it there and
             // leaves the link in place.
             fs::create_symlink(dotfiles / "store.json", link);
         },
         "store.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const fs::path home = tmp / "home", dotfiles = tmp / "dotfiles";
        fs::create_directories(home);
        fs::create_directories(dotfiles);
        const fs::path link = home / "tilary-store.json";
        c.arrange(home, dotfiles, link);
        const auto homeBefore = namesIn(home);
        const auto dotfilesBefore = namesIn(dotfiles);

        const auto written = kel::writeFileAtomically(link, "new", 0600);
        ASSERT_TRUE(written.ok()) << written.error().description();
        EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
        EXPECT_EQ(testsupport::readFile(dotfiles / c.target), "new");
        EXPECT_EQ(testsupport::readFile(link), "new");
        EXPECT_EQ(modeOf(dotfiles / c.target), 0600u);
        EXPECT_EQ(namesIn(home), homeBefore) << "nothing made beside the link";
        // The target's name is added only when the write created it, so any other new name in
        // dotfiles fails the comparison.
        auto expected = dotfilesBefore;
        if (!c.targetExistedBefore) expected.push_back(c.target.string());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(dotfiles), expected) << "no temporary file left beside the target";
    }
}

// Two links pointing at each other make the write fail with ELOOP, report the path as passed, and
// leave the folder holding just the two links.
TEST(KelFiles, WriteThroughALinkLoopFailsAndChangesNothing) {
    TempFolder tmp;
    const fs::path a = tmp / "a.json", b = tmp / "b.json";
    fs::create_symlink(b, a);
    fs::create_symlink(a, b);
    const auto written = kel::writeFileAtomically(a, "new", 0600);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().errorNumber(), ELOOP);
    EXPECT_EQ(written.error().path(), a);
    EXPECT_TRUE(fs::is_symlink(a));
    EXPECT_TRUE(fs::is_symlink(b));
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"a.json", "b.json"}));
    EXPECT_FALSE(kel::finalLinkTarget(a).ok());
    // A path that is not a link comes back as given, even though plain.json does not exist.
    EXPECT_EQ(*kel::finalLinkTarget(tmp / "plain.json"), tmp / "plain.json");
}

// Eight characters after the hidden target name, lower-case letters or digits, mark a stale
// temporary file. Only regular files matching exactly are removed: names one character short or
// long, with upper-case letters, not hidden, or for another target stay, as do a matching folder
// and a matching link, which is not followed to the target it points at.
TEST(KelFiles, StaleTemporaryFilesOfTheTargetAreRemovedAndOthersLeftAlone) {
    TempFolder tmp;
    const fs::path target = writeFile(tmp / "tilary-store.json", "kept");
    // What an interrupted write leaves: the same naming as a write in progress uses.
    writeFile(tmp / ".tilary-store.json.k3x9q2ab", "partial");
    writeFile(tmp / ".tilary-store.json.00000000", "partial");
    const std::vector<std::string> others = {
        ".defaults.json.k3x9q2ab",      // another file's temporary file
        ".tilary-store.json.k3x9q2a",   // one character short
        ".tilary-store.json.k3x9q2abc", // one character long
        ".tilary-store.json.K3X9Q2AB",  // not our alphabet
        "tilary-store.json.k3x9q2ab",   // not hidden
        "tilary-store.json.unreadable-20260211T172144.123Z",
    };
    for (const auto& name : others)
        writeFile(tmp / name, "theirs");
    fs::create_directories(tmp / ".tilary-store.json.folder00" / "inside");
    fs::create_symlink(target, tmp / ".tilary-store.json.linklink");

    // Only the two regular files of the right form count.
    EXPECT_EQ(kel::removeStaleTemporaryFiles(target), 2u);
    std::vector<std::string> expected = others;
    expected.insert(expected.end(),
                    {"tilary-store.json", ".tilary-store.json.folder00", ".tilary-store.json.linklink"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(tmp.path()), expected);
    EXPECT_EQ(testsupport::readFile(target), "kept");

    // A complete write leaves nothing to remove; a folder that does not exist is no failure.
    ASSERT_TRUE(kel::writeFileAtomically(target, "new", 0600).ok());
    // A completed write leaves no temporary file, and a missing folder gives 0 rather than a
    // failure.
    EXPECT_EQ(kel::removeStaleTemporaryFiles(target), 0u);
    EXPECT_EQ(kel::removeStaleTemporaryFiles(tmp / "missing-folder" / "x.json"), 0u);
}
