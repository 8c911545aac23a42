#pragma once
// Installed applications as desktop entries in the XDG application folders. An application id is
// the desktop-file id without ".desktop" ("debian-xterm" for applications/debian-xterm.desktop,
// "kde-foo" for applications/kde/foo.desktop); earlier folders hide later ones with the same id.
// No X calls: this is plain file work, tested without a display.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::x11 {

struct DesktopEntry {
    std::string id;
    std::string path; // absolute path of the file
    std::string name;
    std::string exec; // the Exec value, string escapes already resolved
    std::string icon;
    std::string startupWMClass;
    std::string workingDirectory; // Path=
    bool hidden = false;          // Hidden=true: the entry counts as deleted
    bool isApplication = false;   // Type=Application
    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

// The keys of the [Desktop Entry] group; id and path stay empty.
DesktopEntry parseDesktopEntry(std::string_view text);

// Splits an Exec value into arguments at spaces (double quotes with \" \` \$ \\ escapes; tabs and
// line breaks belong to their argument) and removes every
// field code (%f %u %i %c %k and the rest; "%%" becomes "%"); an argument that was only field codes
// disappears. Empty when the value is malformed (an open quote) or leaves no program.
std::optional<std::vector<std::string>> splitExec(std::string_view exec);

// An id that can name a desktop file: not empty, no path separator, not "." or "..".
bool isValidApplicationId(std::string_view id);

class DesktopEntryIndex {
public:
    // $XDG_DATA_HOME/applications (default ~/.local/share/applications), then each
    // $XDG_DATA_DIRS entry's applications folder (default /usr/local/share:/usr/share).
    static std::vector<std::string> foldersFromEnvironment();

    explicit DesktopEntryIndex(std::vector<std::string> folders);

    // Re-scans when a scanned folder changed (a few stat calls); call once per operation.
    void refreshIfChanged();

    // The visible entry with this id (".desktop" may be appended); null when unknown, hidden, not
    // an application, an invalid id, or a file that resolves outside the application folders.
    const DesktopEntry* find(std::string_view applicationId) const;
    // The entry stored at a path (after resolving links); null when none.
    const DesktopEntry* atPath(std::string_view path) const;
    // The entry for a window class: StartupWMClass equal to the class, then to the instance, then
    // a file id equal to the class or the instance ignoring case. Null when none matches.
    const DesktopEntry* forWindowClass(std::string_view instance, std::string_view wmClass) const;

    const std::vector<std::string>& folders() const { return folders_; }

private:
    struct DirStamp {
        std::string path;
        std::int64_t mtimeNs;
    };
    struct FolderIdentity {
        std::uint64_t device;
        std::uint64_t inode;
        friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
    };
    void scan();
    // `ancestors`: the folders being walked, so that a linked folder never leads into a loop.
    void scanFolder(const std::string& folder, const std::string& realFolder, const std::string& sub,
                    std::vector<FolderIdentity>& ancestors);
    void scanEntries(const std::string& folder, const std::string& realFolder, const std::string& sub,
                     const std::string& dir, std::vector<FolderIdentity>& ancestors);
    bool insideFolders(const std::string& realPath) const;

    std::vector<std::string> folders_;
    std::vector<std::string> realFolders_;
    std::vector<DirStamp> stamps_;
    // By id; the first folder's entry wins, hidden ones included so that they hide later folders.
    std::map<std::string, DesktopEntry> entries_;
};

} // namespace platform::x11
