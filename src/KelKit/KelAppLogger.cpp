/*
 * Writes each log entry as one JSON line to an app's log file and, when built with journal
 * support, to the system journal, after repairing the message's UTF-8 and masking anything that
 * looks like a secret. log() masks first and sends to the journal, then under the logger's mutex
 * creates the folder, rotates a full file and appends. Rotation shifts "<slug>.log.k" to k+1 and
 * drops the oldest. recentEntries reads only the current file back, newest line first, through
 * KelLogEntry::fromJson, and exportPlainText turns that into oldest-first text. shared() hands out
 * one logger per app name for the whole process.
 */
#include "KelKit/KelAppLogger.h"

#include "KelKit/KelFiles.h"
#include "KelKit/KelProcessRunner.h"
#include "KelKit/KelTextUtil.h"
#include "KelKit/KelXdgFolders.h"
#include "Platform/SystemPort.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

// pcre2.h requires this before inclusion; 8 selects the byte-unit API, so pcre2_compile and the
// rest work on char data.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#ifdef KELKIT_HAVE_JOURNAL
#include <syslog.h>
// The caller's source location would always be the same helper: leave it out.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>
#endif

namespace kel {

using namespace textutil;

namespace {

namespace fs = std::filesystem;

// ---- masking ----

struct MaskRule {
    // PCRE2 syntax, zero-terminated.
    const char* pattern;
    // PCRE2 substitution syntax, in which "$1" is the first capture group.
    const char* replacement;
};

// Applied in this order; "$1" keeps the scheme word or the key name with its separator.
constexpr std::array<MaskRule, 4> kMaskRules{{
    {R"((?i)(bearer\s+)[A-Za-z0-9._\-]{8,})", "$1[REDACTED]"},
    {R"(\bsk-[A-Za-z0-9_\-]{10,}\b)", "[REDACTED_KEY]"},
    {R"(\bAIza[A-Za-z0-9\-_]{16,}\b)", "[REDACTED_KEY]"},
    {R"((?i)((?:api[_-]?key|token|secret|password)\s*[=:]\s*)[^\s,;"']+)", "$1[REDACTED]"},
}};

// Owns one compiled pattern and frees it in its destructor, hence no copies; masks() keeps each
// one behind a unique_ptr.
class CompiledMask {
public:
    // Only the pointer is kept, so the replacement must outlive the object; the kMaskRules strings
    // are literals. A pattern that fails to compile leaves code_ null, and the error code and
    // offset are dropped.
    CompiledMask(const char* pattern, const char* replacement) : replacement_(replacement) {
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        // Unicode semantics for \s and \b, as the messages are UTF-8 text.
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                              PCRE2_UTF | PCRE2_UCP, &errorCode, &errorOffset, nullptr);
    }
    ~CompiledMask() {
        if (code_ != nullptr) pcre2_code_free(code_);
    }
    CompiledMask(const CompiledMask&) = delete;
    CompiledMask& operator=(const CompiledMask&) = delete;

    // Replaces every match; the text is returned unchanged when the pattern did not compile or
    // the substitution fails.
    std::string apply(const std::string& text) const {
        if (code_ == nullptr) return text;
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
        const auto* replacement = reinterpret_cast<PCRE2_SPTR>(replacement_);
        // GLOBAL replaces every match; OVERFLOW_LENGTH makes a too-small buffer report the size it
        // needs; NO_UTF_CHECK relies on redactSecrets having repaired the UTF-8 first.
        const std::uint32_t options =
            PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_NO_UTF_CHECK;
        // A first guess with 64 bytes of headroom, since a replacement can be longer than the text
        // it replaces.
        std::string out(text.size() + 64, '\0');
        // The second attempt uses the exact size the first one reported; if that still fails, the
        // text comes back unmasked.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // In: the buffer size. Out: the result length, or on NOMEMORY the size needed.
            PCRE2_SIZE length = out.size();
            const int rc =
                pcre2_substitute(code_, subject, text.size(), 0, options, nullptr, nullptr, replacement,
                                 PCRE2_ZERO_TERMINATED, reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
            if (rc >= 0) {
                out.resize(length);
                return out;
            }
            // Any error other than a short buffer gives up with the text unchanged.
            if (rc != PCRE2_ERROR_NOMEMORY) return text;
            out.assign(length, '\0'); // `length` now holds the size needed
        }
        return text;
    }

private:
    pcre2_code* code_ = nullptr;
    const char* replacement_;
};

// Compiled once, on first use (static initialisation runs once even across threads), in kMaskRules
// order.
const std::vector<std::unique_ptr<CompiledMask>>& masks() {
    static const auto compiled = [] {
        std::vector<std::unique_ptr<CompiledMask>> out;
        for (const auto& rule : kMaskRules)
            out.push_back(std::make_unique<CompiledMask>(rule.pattern, rule.replacement));
        return out;
    }();
    return compiled;
}

// ---- entry fields ----

std::string newUuidString() {
    // One generator per thread, seeded once, so no state is shared between threads.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::array<std::uint8_t, 16> bytes{};
    // Two 64-bit draws fill the 16 bytes, lowest byte first.
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t r = generator();
        for (std::size_t j = 0; j < 8; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
    }
    // After these two lines the 13th hex digit is always 4 and the 17th is always 8, 9, A or B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout: 36 uppercase characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

// UTC with milliseconds, as in "…T12:00:00.123Z".
std::string currentTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    long fraction = static_cast<long>(millis % 1000);
    // Example: millis -1500 gives seconds -1 and fraction -500, corrected to -2 and 500, which is
    // 23:59:58.500 on the last day of 1969.
    if (fraction < 0) { // before 1970
        fraction += 1000;
        seconds -= 1;
    }
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
    return buffer;
}

// ---- folders ----

fs::path dataHome() {
    // If the temp folder cannot be found either, the error is ignored and the path comes back
    // empty, so the log folder ends up relative.
    if (auto data = kelDataHome()) return *data;
    std::error_code ec;
    return fs::temp_directory_path(ec);
}

// ---- file writing ----

bool writeAll(int fd, std::string_view bytes) {
    // Loops over short writes and retries after EINTR; any other error stops the append part-way.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The log may quote what the user worked on: theirs alone.
constexpr mode_t kLogFilePermissions = 0600;
// Rotation keeps the log near its limit; one that outgrew it (rotation failing) is still read,
// up to a bound.
constexpr std::uint64_t kMinLogReadCap = 64u * 1024u * 1024u;

// Appends to the log, or creates it with its first line whole. Empty on success, otherwise the
// reason.
std::string appendToLog(const fs::path& file, std::string_view bytes) {
    // O_NONBLOCK: a FIFO in the log's place fails at once instead of waiting for a reader.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Only a missing file is created, atomically and with mode 0600, so a new log never shows a
    // half-written first line. Other open errors are reported, such as a FIFO with no reader
    // failing under O_NONBLOCK.
    if (fd < 0) {
        if (errno != ENOENT) return std::strerror(errno);
        const auto created = writeFileAtomically(file, bytes, kLogFilePermissions);
        return created ? std::string() : created.error().description();
    }
    const bool written = writeAll(fd, bytes);
    // Saved before close(), which may overwrite errno.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    // A write error is reported ahead of a close error.
    if (!written) return std::strerror(writeErrno);
    if (!closed) return std::strerror(errno);
    return {};
}

// ---- system journal ----

#ifdef KELKIT_HAVE_JOURNAL
int journalPriority(KelLogLevel level) {
    // Maps the kit's levels onto syslog priorities.
    switch (level) {
    case KelLogLevel::debug:
        return LOG_DEBUG;
    case KelLogLevel::info:
        return LOG_INFO;
    case KelLogLevel::warn:
        return LOG_WARNING;
    case KelLogLevel::error:
        return LOG_ERR;
    }
    // Reached only for a value outside the four cases.
    return LOG_INFO;
}
#endif

// Each field is "KEY=value" with no terminating zero; the strings in `fields` must stay alive
// until sd_journal_sendv returns.
void sendToJournal(const std::string& subsystem, const std::string& identifier, KelLogLevel level,
                   std::string_view category, std::string_view message) {
#ifdef KELKIT_HAVE_JOURNAL
    std::array<std::string, 6> fields{
        "MESSAGE=[" + std::string(category) + "] " + std::string(message),
        "PRIORITY=" + std::to_string(journalPriority(level)),
        "SYSLOG_IDENTIFIER=" + identifier,
        "KELVANOR_SUBSYSTEM=" + subsystem,
        "KELVANOR_CATEGORY=runtime",
        "KELVANOR_LOG_CATEGORY=" + std::string(category),
    };
    std::array<iovec, fields.size()> vector{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        vector[i] = {fields[i].data(), fields[i].size()};
    // Fails quietly (no socket) where no journal runs: the file log still has the entry.
    (void)sd_journal_sendv(vector.data(), static_cast<int>(vector.size()));
#else
    (void)subsystem, (void)identifier, (void)level, (void)category, (void)message;
#endif
}

} // namespace

// ---- KelLogEntry ----

std::string KelLogEntry::toJson() const {
    // Compact output (indent -1) keeps an entry on one line, with newlines inside strings escaped;
    // recentEntries relies on this when it splits on '\n'.
    const nlohmann::json doc{{"id", id},
                             {"timestamp", timestamp},
                             {"level", level.rawValue()},
                             {"category", category},
                             {"message", message},
                             {"version", version},
                             {"build", build}};
    // Keys come out sorted (the object is an ordered map); broken UTF-8 becomes U+FFFD instead
    // of failing the entry.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Malformed JSON yields a discarded value instead of an exception, which fails the object check.
// All seven keys must be strings and the level must be a known raw value. Extra keys are ignored.
std::optional<KelLogEntry> KelLogEntry::fromJson(std::string_view line) {
    const auto doc = nlohmann::json::parse(line, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    KelLogEntry entry;
    std::string levelRaw;
    const std::array<std::pair<const char*, std::string*>, 7> fields{{{"id", &entry.id},
                                                                      {"timestamp", &entry.timestamp},
                                                                      {"level", &levelRaw},
                                                                      {"category", &entry.category},
                                                                      {"message", &entry.message},
                                                                      {"version", &entry.version},
                                                                      {"build", &entry.build}}};
    for (const auto& [key, target] : fields) {
        const auto it = doc.find(key);
        if (it == doc.end() || !it->is_string()) return std::nullopt;
        *target = it->get<std::string>();
    }
    const auto level = KelLogLevel::fromRaw(levelRaw);
    if (!level) return std::nullopt;
    entry.level = *level;
    return entry;
}

// ---- KelAppLogger ----

KelAppLogger::KelAppLogger(std::string appName, std::optional<fs::path> directory, std::uint64_t maxFileBytes,
                           int maxRotatedFiles, VersionProvider versionProvider)
    : appName_(std::move(appName)), logDirectory_(directory ? *directory : defaultLogDirectory(appName_)),
      currentLogFile_(logDirectory_ / (slug(appName_) + ".log")),
      maxFileBytes_(std::max(maxFileBytes, minimumFileBytes)), maxRotatedFiles_(std::max(maxRotatedFiles, 1)),
      subsystem_("com.kelvanor." + slug(appName_)),
      versionProvider_(versionProvider ? std::move(versionProvider)
                                       : [] { return KelAppVersion::current(); }) {}

// Keyed by the app name as given. The first call's versionProvider wins, and later ones for the
// same name are dropped. std::less<> lets a string_view look up without building a string. Loggers
// live for the whole process.
std::shared_ptr<KelAppLogger> KelAppLogger::shared(std::string_view appName,
                                                   VersionProvider versionProvider) {
    static std::mutex registryMutex;
    static std::map<std::string, std::shared_ptr<KelAppLogger>, std::less<>> registry;
    std::lock_guard lock(registryMutex);
    if (const auto it = registry.find(appName); it != registry.end()) return it->second;
    auto logger = std::make_shared<KelAppLogger>(std::string(appName), std::nullopt, defaultMaxFileBytes,
                                                 defaultMaxRotatedFiles, std::move(versionProvider));
    registry.emplace(std::string(appName), logger);
    return logger;
}

fs::path KelAppLogger::defaultLogDirectory(std::string_view appName) {
    // Uses the app name as given, not its slug: "<data home>/Kelvanor/<appName>/logs".
    return dataHome() / "Kelvanor" / std::string(appName) / "logs";
}

// Example: "My App" becomes "my-app". Only spaces are replaced; every other character is kept
// after lowercasing.
std::string KelAppLogger::slug(std::string_view appName) {
    std::string out = asciiLowercased(appName);
    for (char& c : out)
        if (c == ' ') c = '-';
    return out;
}

// Example: k = 2 gives "<slug>.log.2" next to the current file.
fs::path KelAppLogger::rotatedFileURL(int k) const {
    fs::path p = currentLogFile_;
    p += "." + std::to_string(k);
    return p;
}

// Version lookup, masking and the journal send happen before the lock is taken. Rotation comes
// before the append, so a file that has reached its limit is moved aside and this entry starts a
// new one. Failures go to stderr and are not thrown.
void KelAppLogger::log(KelLogLevel level, std::string_view category, std::string_view message) {
    const KelAppVersion version = versionProvider_();
    const std::string masked = redactSecrets(message);
    sendToJournal(subsystem_, slug(appName_), level, category, masked);

    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::create_directories(logDirectory_, ec);
    if (ec) return reportWriteFailure(ec.message());
    rotateIfNeededLocked();

    KelLogEntry entry{newUuidString(),      currentTimestamp(), level, std::string(category), masked,
                      version.shortVersion, version.buildNumber};
    const std::string line = entry.toJson() + "\n";

    const std::string failure = appendToLog(currentLogFile_, line);
    if (!failure.empty()) reportWriteFailure(failure);
}

void KelAppLogger::reportWriteFailure(std::string_view reason) const {
    const std::string line = "[KelAppLogger:" + appName_ + "] write failed: " + std::string(reason) + "\n";
    std::fputs(line.c_str(), stderr);
}

void KelAppLogger::rotateIfNeededLocked() {
    std::error_code ec;
    const auto size = fs::file_size(currentLogFile_, ec);
    // A file that cannot be sized, such as a missing one, is left alone.
    if (ec || size < maxFileBytes_) return;
    // Every step ignores failures: at worst the file keeps growing past its limit.
    fs::remove(rotatedFileURL(maxRotatedFiles_), ec);
    // Walking down from the top means no rename lands on a file that has not moved yet.
    for (int k = maxRotatedFiles_ - 1; k >= 1; --k) {
        const fs::path from = rotatedFileURL(k);
        if (fs::exists(from, ec)) fs::rename(from, rotatedFileURL(k + 1), ec);
    }
    fs::rename(currentLogFile_, rotatedFileURL(1), ec);
}

// Masks run on the repaired text, each one on the previous one's output.
std::string KelAppLogger::redactSecrets(std::string_view message) {
    // Valid UTF-8 first: the patterns match Unicode text, and the file and journal want text.
    std::string text = utf8Repaired(message);
    for (const auto& mask : masks())
        text = mask->apply(text);
    return text;
}

// Reads only the current file, not the rotated ones, holding the lock so a rotation cannot happen
// mid-read. The read cap is the larger of 4 × maxFileBytes_ and 64 MiB. Results come back newest
// first.
std::vector<KelLogEntry> KelAppLogger::recentEntries(int limit, KelLogLevel minimumLevel) const {
    std::vector<KelLogEntry> result;
    if (limit <= 0) return result;
    std::string contents;
    {
        std::lock_guard lock(mutex_);
        auto read =
            readFile(currentLogFile_, static_cast<std::size_t>(std::max(4 * maxFileBytes_, kMinLogReadCap)));
        if (!read) return result;
        contents = std::move(read).value();
    }
    std::string_view rest(contents);
    // `limit` counts kept entries; unparseable lines and lines below minimumLevel do not use it
    // up.
    while (!rest.empty() && static_cast<int>(result.size()) < limit) {
        // Example: "A\nB\n" first yields an empty line (skipped), then "B" with rest "A", then "A"
        // with nothing left, so the result is [B, A].
        const auto newline = rest.rfind('\n', rest.size() - 1);
        const std::string_view line = newline == std::string_view::npos ? rest : rest.substr(newline + 1);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(0, newline);
        if (line.empty()) continue;
        auto entry = KelLogEntry::fromJson(line);
        if (entry && entry->level >= minimumLevel) result.push_back(std::move(*entry));
    }
    return result;
}

// Reversed to oldest first and joined by newlines, with none after the last entry. Each entry
// reads "[<timestamp>] [<label>] [v<version>#<build>] [<category>] <message>".
std::string KelAppLogger::exportPlainText(int limit, KelLogLevel minimumLevel) const {
    auto entries = recentEntries(limit, minimumLevel);
    std::string out;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!out.empty()) out += '\n';
        out += "[" + it->timestamp + "] [" + std::string(it->level.label()) + "] [v" + it->version + "#" +
               it->build + "] [" + it->category + "] " + it->message;
    }
    return out;
}

// Creates the folder so there is always something to show. With a system port it reveals the file,
// or opens the folder as a file URL when no file exists yet. Without one it runs xdg-open on the
// folder.
void KelAppLogger::revealInFinder() {
    std::error_code ec;
    fs::create_directories(logDirectory_, ec);
    const bool fileExists = fs::exists(currentLogFile_, ec);
    if (system_ != nullptr) {
        if (fileExists)
            system_->revealFile(currentLogFile_.string());
        else
            system_->openURL("file://" + percentEncoded(logDirectory_.string(), "/"));
        return;
    }
    const auto opener = KelProcessRunner::findExecutable("xdg-open");
    if (!opener) return;
    // The folder path is an absolute path (it starts with "/"), so xdg-open cannot read it as an option.
    KelProcessRequest request;
    request.executable = *opener;
    request.arguments = {logDirectory_.string()};
    // The request is moved into a detached thread, so this call never waits for the opener, and
    // its result is ignored.
    std::thread([request = std::move(request)] { (void)KelProcessRunner::run(request); }).detach();
}

// Removes the current file and rotated files 1 to maxRotatedFiles_ under the lock, ignoring
// errors; the folder stays.
void KelAppLogger::clear() {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::remove(currentLogFile_, ec);
    for (int k = 1; k <= maxRotatedFiles_; ++k)
        fs::remove(rotatedFileURL(k), ec);
}

} // namespace kel
