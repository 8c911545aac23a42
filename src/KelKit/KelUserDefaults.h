#pragma once
// The kit's user-defaults store: a few string-keyed values kept in one JSON file
// ($XDG_CONFIG_HOME/Kelvanor/defaults.json). Read once at start, rewritten atomically after every
// change, usable from any thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kel {

// One stored value: null, Boolean, integer, floating-point number, string, array or dictionary.
// Arrays and null are kept so that a file written by a newer build survives a round trip.
class KelDefaultsValue {
public:
    using Array = std::vector<KelDefaultsValue>;
    using Dictionary = std::map<std::string, KelDefaultsValue, std::less<>>;

    KelDefaultsValue() = default; // null
    KelDefaultsValue(bool v) : v_(v) {}
    KelDefaultsValue(int v) : v_(static_cast<std::int64_t>(v)) {}
    KelDefaultsValue(std::int64_t v) : v_(v) {}
    KelDefaultsValue(double v) : v_(v) {}
    KelDefaultsValue(std::string v) : v_(std::move(v)) {}
    KelDefaultsValue(std::string_view v) : v_(std::string(v)) {}
    KelDefaultsValue(const char* v) : v_(std::string(v)) {}
    KelDefaultsValue(Array v);
    KelDefaultsValue(Dictionary v);

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    std::optional<bool> boolean() const;
    // Integers, and floating-point numbers without a fractional part.
    std::optional<std::int64_t> integer() const;
    // Any number as a double.
    std::optional<double> number() const;
    const std::string* string() const;
    const Array* array() const;
    const Dictionary* dictionary() const;

    friend bool operator==(const KelDefaultsValue& a, const KelDefaultsValue& b);

private:
    // Containers sit behind immutable shared pointers: values are copied freely and the type
    // stays complete where the containers name it.
    std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<const Array>,
                 std::shared_ptr<const Dictionary>>
        v_;
};

class KelUserDefaults {
public:
    // The process-wide store, at defaultFilePath(). Code that can be handed a store takes one instead.
    static KelUserDefaults& standard();
    // $XDG_CONFIG_HOME/Kelvanor/defaults.json ($HOME/.config when the variable is unset or not an
    // absolute path); empty when no home folder can be found.
    static std::filesystem::path defaultFilePath();

    // Reads `file` now. An empty path keeps everything in memory (nothing is read or written).
    explicit KelUserDefaults(std::filesystem::path file);
    // A store kept in `folder`/defaults.json.
    static std::unique_ptr<KelUserDefaults> inFolder(const std::filesystem::path& folder);

    KelUserDefaults(const KelUserDefaults&) = delete;
    KelUserDefaults& operator=(const KelUserDefaults&) = delete;

    std::optional<KelDefaultsValue> value(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;
    std::optional<KelDefaultsValue::Dictionary> dictionary(std::string_view key) const;
    std::vector<std::string> keys() const;

    // Both change the value in memory at once and then rewrite the file; false when writing
    // failed (the value is still held, and lastError() says why).
    bool set(std::string_view key, KelDefaultsValue value);
    bool remove(std::string_view key);

    std::filesystem::path filePath() const;
    // Where an unreadable file found at start was moved, if one was.
    std::optional<std::filesystem::path> damagedFileKeptAside() const;
    // The last read or write problem, empty when there was none.
    std::string lastError() const;

private:
    void loadLocked();
    std::string snapshotLocked() const;
    bool persist(std::string snapshot, std::uint64_t generation);

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    KelDefaultsValue::Dictionary values_;
    std::optional<std::filesystem::path> damagedAside_;
    std::string lastError_;
    // Set when an existing file could neither be read nor moved aside: writing would destroy it.
    bool writesBlocked_ = false;
    std::uint64_t generation_ = 0;

    // Writes go one at a time; a snapshot overtaken by a newer change is not written.
    std::mutex writeMutex_;
};

} // namespace kel
