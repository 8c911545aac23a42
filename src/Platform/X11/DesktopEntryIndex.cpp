/*
 * Builds an in-memory index of desktop-entry files found under an ordered list of folders, and
 * answers lookups by id, by file path and by window class. The constructor runs scan, which
 * resolves every folder's real path and then walks each folder recursively through scanFolder and
 * scanEntries. Along the way it records a modification stamp for each directory, so that
 * refreshIfChanged can rebuild everything when any stamp differs. Each entry is keyed by an id
 * derived from its path relative to its folder, and the first folder to provide an id keeps it.
 * Lookups skip entries that are hidden or not of type Application, and an entry whose resolved
 * file lies outside every folder is marked hidden when it is scanned.
 */
#include "Platform/X11/DesktopEntryIndex.h"

#include "Platform/DesktopEntryValue.h"
#include "Platform/FileRead.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace platform::x11 {

namespace {

// Files not ending in this suffix are skipped by the walk. The suffix is also cut from file names
// to make ids, and from ids passed to find.
constexpr std::string_view kSuffix = ".desktop";
// An entry is a few lines; a file this large is not one.
constexpr std::size_t kMaxEntryFileBytes = 1024 * 1024;

// Strips spaces, tabs and carriage returns from both ends, so lines ending in CR LF still compare
// equal to "[Desktop Entry]". Other whitespace, such as a vertical tab, is kept.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return std::string(s.substr(b, e - b));
}

// Folds case byte by byte through tolower on unsigned char, which keeps bytes above 0x7F out of
// the negative range tolower does not accept. Strings of different length never match.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Nanoseconds of the last modification, or -1 when stat fails. A path that vanishes or appears
// therefore flips between -1 and a real time, which refreshIfChanged counts as a change.
std::int64_t mtimeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The absolute path with every link and dot segment resolved, or empty when it does not exist or
// cannot be resolved; callers treat empty as not found.
std::string canonicalOrEmpty(const std::string& path) {
    std::error_code ec;
    auto p = fs::canonical(path, ec);
    return ec ? std::string() : p.string();
}

// True only for a strict descendant: the path must be longer, start with the folder and continue
// with a slash. So "/a/apps/x" is under "/a/apps" but "/a/apps2/x" is not, and a path equal to the
// folder is not under it.
bool isUnder(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size()) return false;
    return path.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

} // namespace

// Reads keys only inside a [Desktop Entry] group; any other header turns reading off until that
// header returns, so keys of action groups never overwrite the main ones. A later duplicate key
// overwrites an earlier one, and localized keys such as Name[de] are ignored because the whole key
// must match.
DesktopEntry parseDesktopEntry(std::string_view text) {
    DesktopEntry e;
    bool inGroup = false;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            inGroup = t == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        auto eq = t.find('=');
        // A line without '=' is skipped rather than ending the parse.
        if (eq == std::string::npos) continue;
        std::string key = trim(std::string_view(t).substr(0, eq));
        std::string value = unescapeDesktopEntryValue(trim(std::string_view(t).substr(eq + 1)));
        if (key == "Name")
            e.name = value;
        else if (key == "Exec")
            e.exec = value;
        else if (key == "Icon")
            e.icon = value;
        else if (key == "StartupWMClass")
            e.startupWMClass = value;
        else if (key == "Path")
            e.workingDirectory = value;
        else if (key == "Hidden")
            e.hidden = value == "true";
        else if (key == "Type")
            e.isApplication = value == "Application";
    }
    return e;
}

// Walks the value once. `cur` collects the current argument, and finish keeps it only if something
// besides field codes went into it. Example: for app %U --x "a b", the %U sets only `started`, so
// finish drops it, and the result is app, --x, "a b". A quoted "" sets `literal`, so it becomes a
// kept empty argument.
std::optional<std::vector<std::string>> splitExec(std::string_view s) {
    std::vector<std::string> args;
    std::string cur;
    bool inQuotes = false;
    bool started = false; // an argument is under way
    bool literal = false; // it holds more than field codes
    auto finish = [&] {
        if (started && literal) args.push_back(cur);
        cur.clear();
        started = literal = false;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // This check comes before the quote handling, so a field code is removed even inside
        // quotes. Only %% adds a character. A lone % at the very end moves i past the end, which
        // simply ends the loop.
        if (c == '%') {
            started = true;
            if (i + 1 < s.size() && s[i + 1] == '%') {
                cur += '%';
                literal = true;
            }
            ++i; // the code letter (or the second %) is consumed either way
            continue;
        }
        if (inQuotes) {
            // Inside quotes a backslash escapes only the four characters " ` $ \; before any other
            // character the backslash itself is kept.
            if (c == '\\' && i + 1 < s.size() &&
                std::string_view("\"`$\\").find(s[i + 1]) != std::string_view::npos)
                cur += s[++i];
            else if (c == '"')
                inQuotes = false;
            else
                cur += c;
            continue;
        }
        // Only a space separates arguments: a tab or a line break (from the \t and \n escapes) is
        // a character of its argument, quoted or not.
        if (c == ' ') {
            // Runs of spaces produce no empty arguments, because finish discards an argument that
            // never started.
            finish();
        } else if (c == '"') {
            inQuotes = true;
            started = literal = true;
        } else {
            cur += c;
            started = literal = true;
        }
    }
    // An unclosed quote makes the whole value malformed, whatever was collected so far.
    if (inQuotes) return std::nullopt;
    finish();
    // No arguments at all, or an empty program (from a leading "" pair), leaves nothing to run.
    if (args.empty() || args.front().empty()) return std::nullopt;
    return args;
}

// The NUL check goes beyond the header's list. Keys built from file names can never hold a NUL or
// a slash (slashes become dashes), so such ids could never match.
bool isValidApplicationId(std::string_view id) {
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

// A relative XDG_DATA_HOME is ignored in favour of HOME, and an unset or empty XDG_DATA_DIRS falls
// back to the two default folders. The order matters, because the first folder holding an id wins.
std::vector<std::string> DesktopEntryIndex::foldersFromEnvironment() {
    std::vector<std::string> out;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') {
        out.push_back(std::string(dataHome) + "/applications");
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        out.push_back(std::string(home) + "/.local/share/applications");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // The loop runs while start <= size, so a trailing colon yields one last empty piece, which
    // the absolute-path check then drops. For "/a::/b" it visits "/a", "" and "/b".
    while (start <= list.size()) {
        auto end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        // Relative entries are invalid and would depend on our working folder.
        if (!dir.empty() && dir[0] == '/') out.push_back(dir + "/applications");
        start = end + 1;
    }
    return out;
}

DesktopEntryIndex::DesktopEntryIndex(std::vector<std::string> folders) : folders_(std::move(folders)) {
    scan();
}

// Only directory stamps are compared: adding, removing or renaming a file changes its folder's
// time. Any single difference rebuilds the whole index.
void DesktopEntryIndex::refreshIfChanged() {
    bool changed = false;
    for (const auto& s : stamps_)
        if (mtimeOf(s.path) != s.mtimeNs) changed = true;
    if (changed) scan();
}

// Rebuilds from nothing, so entries whose files are gone disappear. Stamps are rebuilt alongside
// it: one per top folder and one per subfolder reached.
void DesktopEntryIndex::scan() {
    entries_.clear();
    stamps_.clear();
    realFolders_.clear();
    // Every folder's real path first: an entry may link from one application folder into another.
    for (const auto& folder : folders_)
        realFolders_.push_back(canonicalOrEmpty(folder));
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        // A missing folder is stamped -1, so creating it later triggers a re-scan.
        stamps_.push_back({folders_[i], mtimeOf(folders_[i])});
        std::vector<FolderIdentity> ancestors;
        // A folder that does not resolve is still stamped but not walked.
        if (!realFolders_[i].empty()) scanFolder(folders_[i], realFolders_[i], "", ancestors);
    }
}

// Folders are identified by device and inode, so two links naming the same directory count as one.
// An identity stays in `ancestors` only while that folder's contents are walked. A directory
// reached again through separate, non-nested links is therefore walked again, and its ids are
// already taken by then.
void DesktopEntryIndex::scanFolder(const std::string& folder, const std::string& realFolder,
                                   const std::string& sub, std::vector<FolderIdentity>& ancestors) {
    const std::string dir = sub.empty() ? folder : folder + "/" + sub;
    // A linked folder that leads back to one being scanned is a loop: a few such links would
    // otherwise multiply the walk by their number at every level.
    struct stat st {};
    // stat follows links, so a linked folder is identified by its target.
    if (::stat(dir.c_str(), &st) != 0) return;
    const FolderIdentity self{st.st_dev, st.st_ino};
    if (std::find(ancestors.begin(), ancestors.end(), self) != ancestors.end()) return;
    ancestors.push_back(self);
    scanEntries(folder, realFolder, sub, dir, ancestors);
    ancestors.pop_back();
}

void DesktopEntryIndex::scanEntries(const std::string& folder, const std::string& realFolder,
                                    const std::string& sub, const std::string& dir,
                                    std::vector<FolderIdentity>& ancestors) {
    std::error_code ec;
    std::vector<fs::directory_entry> items;
    // Iteration stops quietly at the first error and keeps what it read so far. Sorting by name
    // makes the walk independent of directory order.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        items.push_back(*it);
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& item : items) {
        std::string name = item.path().filename().string();
        std::string rel = sub.empty() ? name : sub + "/" + name;
        std::error_code e2;
        if (item.is_directory(e2)) {
            // The depth test uses the parent's relative path, so a folder six levels below the
            // top, such as a/b/c/d/e/f, is read, but its subfolders are not.
            if (!sub.empty() && std::count(sub.begin(), sub.end(), '/') > 4) continue; // bounded depth
            // Each subfolder gets its own stamp, so a file added deep inside also triggers a
            // re-scan.
            stamps_.push_back({folder + "/" + rel, mtimeOf(folder + "/" + rel)});
            scanFolder(folder, realFolder, rel, ancestors);
            continue;
        }
        if (name.size() <= kSuffix.size() ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        std::string id = rel.substr(0, rel.size() - kSuffix.size());
        std::replace(id.begin(), id.end(), '/', '-');
        // Within one folder, the sorted order settles clashes. The folder "kde" sorts before the
        // file "kde-foo.desktop", so kde/foo.desktop takes the id kde-foo first.
        if (entries_.count(id)) continue; // an earlier folder has it
        std::string path = folder + "/" + rel;
        // A file that is unreadable or larger than 1 MiB is skipped without claiming the id, so a
        // later folder's entry with that id can still be taken.
        const FileReadOutcome text = readWholeFile(path, kMaxEntryFileBytes);
        if (text.status != FileReadStatus::read) continue;
        DesktopEntry entry = parseDesktopEntry(text.bytes);
        entry.id = id;
        // The resolved location is stored so that atPath can compare it with a resolved query;
        // when resolution fails, the unresolved path is kept instead.
        std::string real = canonicalOrEmpty(path);
        entry.path = real.empty() ? path : real;
        // An entry that links out of the application folders is not trusted to start anything.
        if (real.empty() || !insideFolders(real)) entry.hidden = true;
        entries_.emplace(id, std::move(entry));
    }
}

bool DesktopEntryIndex::insideFolders(const std::string& realPath) const {
    return std::any_of(realFolders_.begin(), realFolders_.end(),
                       [&](const std::string& f) { return isUnder(realPath, f); });
}

// Validity is checked after stripping the suffix, so "foo.desktop" and "foo" find the same entry.
// ".desktop" alone is not longer than the suffix, so it is kept whole as the id.
const DesktopEntry* DesktopEntryIndex::find(std::string_view applicationId) const {
    std::string_view id = applicationId;
    if (id.size() > kSuffix.size() && id.substr(id.size() - kSuffix.size()) == kSuffix)
        id.remove_suffix(kSuffix.size());
    if (!isValidApplicationId(id)) return nullptr;
    auto it = entries_.find(std::string(id));
    if (it == entries_.end() || it->second.hidden || !it->second.isApplication) return nullptr;
    return &it->second;
}

// Resolves the query the same way the entries were stored, then searches linearly, so a link to an
// entry file still finds it. Entries whose own path could not be resolved were marked hidden and
// never match.
const DesktopEntry* DesktopEntryIndex::atPath(std::string_view path) const {
    std::string real = canonicalOrEmpty(std::string(path));
    if (real.empty()) return nullptr;
    for (const auto& [id, e] : entries_)
        if (e.path == real && !e.hidden && e.isApplication) return &e;
    return nullptr;
}

// Makes four passes over all entries in id order, each returning the first visible application
// that matches; a match in an earlier pass wins. Example: with class "Firefox", instance
// "Navigator" and an entry firefox without StartupWMClass, the third pass finds firefox by its id,
// ignoring case.
const DesktopEntry* DesktopEntryIndex::forWindowClass(std::string_view instance,
                                                      std::string_view wmClass) const {
    auto firstWhere = [&](auto&& pred) -> const DesktopEntry* {
        for (const auto& [id, entry] : entries_)
            if (!entry.hidden && entry.isApplication && pred(entry)) return &entry;
        return nullptr;
    };
    if (!wmClass.empty())
        if (auto* found = firstWhere([&](const DesktopEntry& e) { return e.startupWMClass == wmClass; }))
            return found;
    if (!instance.empty())
        if (auto* found = firstWhere([&](const DesktopEntry& e) { return e.startupWMClass == instance; }))
            return found;
    if (!wmClass.empty())
        if (auto* found =
                firstWhere([&](const DesktopEntry& e) { return equalsIgnoringCase(e.id, wmClass); }))
            return found;
    if (!instance.empty())
        if (auto* found =
                firstWhere([&](const DesktopEntry& e) { return equalsIgnoringCase(e.id, instance); }))
            return found;
    return nullptr;
}

} // namespace platform::x11
