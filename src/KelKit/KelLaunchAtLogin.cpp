/*
 * Reads and writes the autostart entry that starts the application at login. Enabling writes a
 * fixed [Desktop Entry] group through writeFileAtomically after creating the folder, and disabling
 * deletes the file. isEnabled parses the file back with readDesktopEntry. It accepts the entry
 * only when it is neither hidden nor switched off and its Exec program, decoded by
 * programOfExecValue, equals the stored executable. execValue and programOfExecValue form a pair:
 * what one quotes, the other unquotes.
 */
#include "KelKit/KelLaunchAtLogin.h"

#include "KelKit/KelFiles.h"
#include "KelKit/KelTextUtil.h"
#include "KelKit/KelXdgFolders.h"
#include "Platform/DesktopEntryValue.h"

#include <cstdlib>
#include <map>
#include <pwd.h>
#include <sys/stat.h>

namespace kel {

using namespace textutil;

namespace {

namespace fs = std::filesystem;

// Holds nothing private; readable by all like every other desktop entry.
constexpr mode_t kEntryFilePermissions = 0644;
// An entry is a few lines; a file this large is not one.
constexpr std::size_t kMaxEntryFileBytes = 1024u * 1024u;

// Desktop-entry string values escape \s \n \t \r and \\.
std::string escapeStringValue(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Both compare exactly after trimming, so a missing key (an empty value) is neither true nor
// false, and "True" counts as neither.
bool isFalse(std::string_view v) {
    return trimWhitespace(v) == "false";
}
bool isTrue(std::string_view v) {
    return trimWhitespace(v) == "true";
}

// The keys of the [Desktop Entry] group; nothing when the file cannot be read or has no such group.
std::optional<std::map<std::string, std::string>> readDesktopEntry(const fs::path& file) {
    const auto text = readFile(file, kMaxEntryFileBytes);
    if (!text) return std::nullopt;
    std::map<std::string, std::string> keys;
    bool inGroup = false, sawGroup = false;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        const std::string_view t = trimWhitespace(line);
        // Blank lines and comment lines are skipped in every group.
        if (t.empty() || t.front() == '#') continue;
        if (t.front() == '[') {
            // Keys are read only while the most recent header is [Desktop Entry]; a later [Other]
            // header stops reading until that header appears again.
            inGroup = t == "[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const auto eq = t.find('=');
        if (eq == std::string_view::npos) continue;
        // emplace keeps the first value of a repeated key, and a line without '=' is dropped.
        keys.emplace(std::string(trimWhitespace(t.substr(0, eq))),
                     std::string(trimWhitespace(t.substr(eq + 1))));
    }
    // A file with no [Desktop Entry] header counts as unreadable, so isEnabled reports false for
    // it.
    if (!sawGroup) return std::nullopt;
    return keys;
}

} // namespace

KelLaunchAtLogin::KelLaunchAtLogin(fs::path entryFile, fs::path executable, std::string appName)
    : entryFile_(std::move(entryFile)), executable_(std::move(executable)), appName_(std::move(appName)) {}

KelLaunchAtLogin KelLaunchAtLogin::mainApp() {
    std::error_code ec;
    // On failure the path stays empty, and then isEnabled returns false and enabling fails.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe.clear();
    const fs::path dir = autostartDirectory();
    // Without a config home the entry path is empty as well.
    return KelLaunchAtLogin(dir.empty() ? fs::path() : dir / "tilary.desktop", exe, "Tilary");
}

fs::path KelLaunchAtLogin::autostartDirectory() {
    if (auto config = kelConfigHome()) return *config / "autostart";
    return {};
}

std::string KelLaunchAtLogin::execValue(std::string_view program) {
    // Inside the quotes ", `, $ and \ take a backslash; % is doubled so it is no field code. The
    // value as a whole then gets the string-value escapes (which double those backslashes).
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return escapeStringValue(quoted);
}

std::optional<std::string> KelLaunchAtLogin::programOfExecValue(std::string_view value) {
    const std::string raw = platform::unescapeDesktopEntryValue(trimWhitespace(value));
    std::string program;
    std::size_t i = 0;
    // A quoted value is read up to its closing quote. A backslash takes the next character
    // literally and %% reads as one %, so "/opt/a\"b%%c" gives /opt/a"b%c.
    if (!raw.empty() && raw.front() == '"') {
        for (i = 1; i < raw.size(); ++i) {
            const char c = raw[i];
            if (c == '"') break;
            if (c == '\\' && i + 1 < raw.size()) {
                program += raw[++i];
                continue;
            }
            if (c == '%' && i + 1 < raw.size() && raw[i + 1] == '%') ++i;
            program += c;
        }
        if (i >= raw.size()) return std::nullopt; // unterminated quote
    } else {
        // An unquoted value ends at the first space or tab: "/usr/bin/app --x" gives /usr/bin/app.
        for (; i < raw.size() && raw[i] != ' ' && raw[i] != '\t'; ++i) {
            if (raw[i] == '%' && i + 1 < raw.size() && raw[i + 1] == '%') ++i;
            program += raw[i];
        }
    }
    // A value of "" yields nothing here.
    if (program.empty()) return std::nullopt;
    return program;
}

bool KelLaunchAtLogin::isEnabled() const {
    if (entryFile_.empty() || executable_.empty()) return false;
    const auto keys = readDesktopEntry(entryFile_);
    if (!keys) return false;
    const auto value = [&](const char* key) -> std::string_view {
        const auto it = keys->find(key);
        return it == keys->end() ? std::string_view() : std::string_view(it->second);
    };
    // Either key alone turns the entry off.
    if (isTrue(value("Hidden")) || isFalse(value("X-GNOME-Autostart-enabled"))) return false;
    const auto program = programOfExecValue(value("Exec"));
    // The paths are compared as written, so a different spelling of the same file does not count
    // as this executable.
    return program && fs::path(*program) == executable_;
}

bool KelLaunchAtLogin::setEnabled(bool enabled) const {
    // Without an entry path there is nothing to write or remove.
    if (entryFile_.empty()) return false;
    if (!enabled) {
        std::error_code ec;
        fs::remove(entryFile_, ec);
        // fs::remove reports no error for a missing file, so disabling an entry that is not there
        // succeeds.
        return !ec;
    }
    // An empty or relative executable makes enabling fail without touching the file.
    if (executable_.empty() || !executable_.is_absolute()) return false;
    const std::string contents = "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=" +
                                 escapeStringValue(appName_) +
                                 "\n"
                                 "Exec=" +
                                 execValue(executable_.string()) +
                                 "\n"
                                 "X-GNOME-Autostart-enabled=true\n";
    std::error_code ec;
    // writeFileAtomically needs the folder to exist, so it is created first; a folder that already
    // exists is no error.
    fs::create_directories(entryFile_.parent_path(), ec);
    return !ec && writeFileAtomically(entryFile_, contents, kEntryFilePermissions).ok();
}

} // namespace kel
