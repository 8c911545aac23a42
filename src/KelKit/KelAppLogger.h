#pragma once
// The application's runtime log: every entry goes to the system journal and, as one JSON object
// per line, to a size-rotated file under $XDG_DATA_HOME/Kelvanor/<App>/logs. Secrets in messages
// are masked before they leave the process. Usable from any thread.

#include "KelKit/KelAppVersion.h"
#include "Platform/RawEnum.h"

#include <array>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class SystemPort;
}

namespace kel {

struct KelLogLevelTable {
    // Declaration order is severity order.
    enum Case : std::uint8_t { debug, info, warn, error };
    struct Row {
        Case value;
        std::string_view raw;
        std::string_view label;
    };
    static constexpr std::array<Row, 4> rows{{
        {debug, "debug", "DEBUG"},
        {info, "info", "INFO"},
        {warn, "warn", "WARN"},
        {error, "error", "ERROR"},
    }};
};

class KelLogLevel : public platform::RawEnum<KelLogLevel, KelLogLevelTable> {
public:
    using RawEnum::RawEnum;

    // The raw value in upper case: DEBUG, INFO, WARN, ERROR.
    constexpr std::string_view label() const { return row().label; }

    friend constexpr auto operator<=>(KelLogLevel a, KelLogLevel b) { return Case(a) <=> Case(b); }
};

struct KelLogEntry {
    std::string id;        // upper-case UUID
    std::string timestamp; // 2026-12-11T17:21:44.123Z
    KelLogLevel level = KelLogLevel::info;
    std::string category;
    std::string message; // already masked
    std::string version;
    std::string build;

    // One line of the file: exactly the seven keys, sorted, no white space.
    std::string toJson() const;
    // Every key required, the level must be a known raw value; anything else gives nothing.
    static std::optional<KelLogEntry> fromJson(std::string_view line);

    friend bool operator==(const KelLogEntry&, const KelLogEntry&) = default;
};

class KelAppLogger {
public:
    using VersionProvider = std::function<KelAppVersion()>;

    static constexpr std::uint64_t minimumFileBytes = 4096;
    static constexpr std::uint64_t defaultMaxFileBytes = 2 * 1024 * 1024;
    static constexpr int defaultMaxRotatedFiles = 5;

    // Without `directory` the folder is $XDG_DATA_HOME (else ~/.local/share)/Kelvanor/<appName>/logs.
    // maxFileBytes is raised to 4096 and maxRotatedFiles to 1 at least. Without a version provider
    // the build's version is used (fallbacks "1.0.0" and "100").
    explicit KelAppLogger(std::string appName, std::optional<std::filesystem::path> directory = std::nullopt,
                          std::uint64_t maxFileBytes = defaultMaxFileBytes,
                          int maxRotatedFiles = defaultMaxRotatedFiles,
                          VersionProvider versionProvider = nullptr);

    KelAppLogger(const KelAppLogger&) = delete;
    KelAppLogger& operator=(const KelAppLogger&) = delete;

    // One logger per application name for the whole process, created on first request with the
    // default folder, 2 MiB and 5 rotated files; later requests get the same logger (their
    // version provider is not used).
    static std::shared_ptr<KelAppLogger> shared(std::string_view appName,
                                                VersionProvider versionProvider = nullptr);

    // The default log folder for an application.
    static std::filesystem::path defaultLogDirectory(std::string_view appName);
    // appName in lower case, spaces replaced by "-".
    static std::string slug(std::string_view appName);

    const std::string& appName() const { return appName_; }
    const std::filesystem::path& logDirectoryURL() const { return logDirectory_; }
    const std::filesystem::path& currentLogFileURL() const { return currentLogFile_; }
    std::uint64_t maxFileBytes() const { return maxFileBytes_; }
    int maxRotatedFiles() const { return maxRotatedFiles_; }
    // The journal's subsystem field: "com.kelvanor." + slug.
    const std::string& subsystem() const { return subsystem_; }
    // <current file>.k
    std::filesystem::path rotatedFileURL(int k) const;

    // Never fails towards the caller: a write problem prints one line to standard error and only
    // that entry is lost.
    void log(KelLogLevel level, std::string_view category, std::string_view message);
    void debug(std::string_view message, std::string_view category) {
        log(KelLogLevel::debug, category, message);
    }
    void info(std::string_view message, std::string_view category) {
        log(KelLogLevel::info, category, message);
    }
    void warn(std::string_view message, std::string_view category) {
        log(KelLogLevel::warn, category, message);
    }
    void error(std::string_view message, std::string_view category) {
        log(KelLogLevel::error, category, message);
    }

    // Masks bearer tokens, provider API keys and key=value credentials.
    static std::string redactSecrets(std::string_view message);

    // Entries of the current file (not the rotated ones) at or above minimumLevel, newest first.
    // Lines that do not decode are skipped.
    std::vector<KelLogEntry> recentEntries(int limit, KelLogLevel minimumLevel) const;
    // The same entries oldest first, one line each: "[ts] [LEVEL] [vX#B] [category] message".
    std::string exportPlainText(int limit, KelLogLevel minimumLevel) const;

    // Shows the log in the file browser: through `system` when one was given (the file selected,
    // or the folder when there is no file yet), otherwise by opening the folder with xdg-open.
    void revealInFinder();
    void setSystemPort(platform::SystemPort* system) { system_ = system; }
    // Removes the current file and every rotated file.
    void clear();

private:
    void rotateIfNeededLocked();
    void reportWriteFailure(std::string_view reason) const;

    std::string appName_;
    std::filesystem::path logDirectory_;
    std::filesystem::path currentLogFile_;
    std::uint64_t maxFileBytes_;
    int maxRotatedFiles_;
    std::string subsystem_;
    VersionProvider versionProvider_;
    platform::SystemPort* system_ = nullptr;
    mutable std::mutex mutex_;
};

} // namespace kel
