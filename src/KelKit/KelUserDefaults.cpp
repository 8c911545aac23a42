/*
 * Keeps a process's settings as JSON-like values in memory and mirrors them to one JSON file. The
 * file is read once in the constructor; set and remove change the map under mutex_, take a
 * numbered snapshot, and persist writes it under writeMutex_ only if no newer snapshot exists. A
 * file that cannot be read blocks all writes, and one that is not a JSON object is renamed aside
 * so the next write starts fresh. Failures are kept as text for lastError.
 */
#include "KelKit/KelUserDefaults.h"

#include "KelKit/KelFiles.h"
#include "KelKit/KelXdgFolders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace kel {
namespace fs = std::filesystem;
using nlohmann::json;

// Arrays and dictionaries are held through shared pointers to const, so copying a value shares the
// contents rather than duplicating them, and nothing changes them after construction.
KelDefaultsValue::KelDefaultsValue(Array v) : v_(std::make_shared<const Array>(std::move(v))) {}
KelDefaultsValue::KelDefaultsValue(Dictionary v) : v_(std::make_shared<const Dictionary>(std::move(v))) {}

std::optional<bool> KelDefaultsValue::boolean() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> KelDefaultsValue::integer() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    // Example: 3.0 gives 3, while 3.5 and 1e19 give nullopt; the bound lies just below 2^63.
    if (auto* d = std::get_if<double>(&v_)) {
        // The range check keeps the conversion defined.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -9.2e18 && *d <= 9.2e18)
            return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

std::optional<double> KelDefaultsValue::number() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v_)) return *d;
    return std::nullopt;
}

const std::string* KelDefaultsValue::string() const {
    return std::get_if<std::string>(&v_);
}

const KelDefaultsValue::Array* KelDefaultsValue::array() const {
    auto* p = std::get_if<std::shared_ptr<const Array>>(&v_);
    return p ? p->get() : nullptr;
}

const KelDefaultsValue::Dictionary* KelDefaultsValue::dictionary() const {
    auto* p = std::get_if<std::shared_ptr<const Dictionary>>(&v_);
    return p ? p->get() : nullptr;
}

bool operator==(const KelDefaultsValue& a, const KelDefaultsValue& b) {
    if (a.v_.index() != b.v_.index()) return false;
    // The indices already match, so b holds the same kind and its pointer is not null; contents
    // are compared, not pointer identity.
    if (auto* x = a.array()) return *x == *b.array();
    if (auto* x = a.dictionary()) return *x == *b.dictionary();
    return a.v_ == b.v_;
}

namespace {

KelDefaultsValue fromJson(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean:
        return KelDefaultsValue(j.get<bool>());
    case json::value_t::number_integer:
        return KelDefaultsValue(j.get<std::int64_t>());
    // An unsigned number above INT64_MAX is kept as a double, which loses its low digits, rather
    // than failing.
    case json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return KelDefaultsValue(static_cast<std::int64_t>(u));
        return KelDefaultsValue(static_cast<double>(u));
    }
    case json::value_t::number_float:
        return KelDefaultsValue(j.get<double>());
    case json::value_t::string:
        return KelDefaultsValue(j.get<std::string>());
    case json::value_t::array: {
        KelDefaultsValue::Array out;
        out.reserve(j.size());
        for (const auto& e : j)
            out.push_back(fromJson(e));
        return KelDefaultsValue(std::move(out));
    }
    case json::value_t::object: {
        KelDefaultsValue::Dictionary out;
        for (const auto& [k, v] : j.items())
            out.emplace(k, fromJson(v));
        return KelDefaultsValue(std::move(out));
    }
    // null and any other JSON type become a default-constructed value.
    default:
        return KelDefaultsValue();
    }
}

json toJson(const KelDefaultsValue& v) {
    if (auto b = v.boolean()) return *b;
    if (auto* s = v.string()) return *s;
    if (auto* a = v.array()) {
        json out = json::array();
        for (const auto& e : *a)
            out.push_back(toJson(e));
        return out;
    }
    if (auto* d = v.dictionary()) {
        json out = json::object();
        for (const auto& [k, e] : *d)
            out[k] = toJson(e);
        return out;
    }
    // Example: a double 2.0 gives integer() 2, but KelDefaultsValue(2) holds the integer kind, so
    // the comparison fails and 2.0 is written as a float.
    if (auto d = v.number()) {
        // Integers stay integers in the file; number() widens them, integer() would also take 2.0.
        if (auto i = v.integer(); i && v == KelDefaultsValue(*i)) return *i;
        if (!std::isfinite(*d)) return nullptr; // JSON has no NaN or infinity
        return *d;
    }
    // A default value is written as null, and null reads back as a default value.
    return nullptr;
}

// Eight date digits, "T", six time digits and "Z", in UTC; gmtime_r fills the local tm, so
// concurrent callers share no buffer.
std::string utcStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// The user's settings are theirs alone.
constexpr mode_t kDefaultsFilePermissions = 0600;
// A few keys and small dictionaries; a file this large is not ours and is left alone.
constexpr std::size_t kMaxDefaultsFileBytes = 16u * 1024u * 1024u;

} // namespace

KelUserDefaults& KelUserDefaults::standard() {
    // Never destroyed: other statics may still read defaults while the process exits.
    static KelUserDefaults* instance = new KelUserDefaults(defaultFilePath());
    return *instance;
}

fs::path KelUserDefaults::defaultFilePath() {
    auto base = kelConfigHome();
    // An instance with an empty path keeps values in memory only: set and remove succeed without
    // touching the disk.
    if (!base) return {};
    return *base / "Kelvanor" / "defaults.json";
}

KelUserDefaults::KelUserDefaults(fs::path file) : file_(std::move(file)) {
    // loadLocked expects mutex_ held; taking it here keeps that rule although no other thread can
    // see the object yet.
    std::lock_guard lock(mutex_);
    loadLocked();
}

std::unique_ptr<KelUserDefaults> KelUserDefaults::inFolder(const fs::path& folder) {
    return std::make_unique<KelUserDefaults>(folder / "defaults.json");
}

void KelUserDefaults::loadLocked() {
    if (file_.empty()) return;
    const auto read = readFile(file_, kMaxDefaultsFileBytes);
    if (!read) {
        if (read.error().kind() == KelFileError::Kind::missing) return; // a first run
        // Present but unreadable (a folder, permissions, I/O error, far too large): leave it alone
        // and never overwrite it.
        lastError_ = read.error().description();
        writesBlocked_ = true;
        return;
    }
    const std::string& contents = *read;
    // Only space, tab, CR and LF count as blank here; such a file is treated like a missing one
    // and is overwritten by the next write.
    if (contents.find_first_not_of(" \t\r\n") == std::string::npos) return; // nothing to lose

    json parsed = json::parse(contents, nullptr, /*allow_exceptions=*/false);
    // Anything else, including a top-level array or scalar, counts as damaged.
    if (!parsed.is_discarded() && parsed.is_object()) {
        for (const auto& [k, v] : parsed.items())
            values_.emplace(k, fromJson(v));
        return;
    }
    // Damaged: keep it beside the new file so nothing the user had is destroyed.
    std::error_code ec;
    fs::path aside = file_;
    aside += ".damaged-" + utcStamp();
    // While a file with that name exists, a counter is appended (-1, -2, ...); an error from
    // exists ends the search and the rename is tried.
    for (int i = 1; fs::exists(aside, ec); ++i) {
        aside = file_;
        aside += ".damaged-" + utcStamp() + "-" + std::to_string(i);
    }
    fs::rename(file_, aside, ec);
    // The damaged file is still in place, so writes are blocked to keep it from being overwritten.
    if (ec) {
        lastError_ = "damaged file " + file_.string() + " could not be moved aside: " + ec.message();
        writesBlocked_ = true;
        return;
    }
    // values_ stays empty and writes stay allowed, so the next set writes a fresh file at the
    // original path.
    damagedAside_ = aside;
    lastError_ = "damaged file moved to " + aside.string();
}

std::optional<KelDefaultsValue> KelUserDefaults::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // A copy taken under the lock; array and dictionary contents are shared, not duplicated.
    return it->second;
}

std::optional<std::string> KelUserDefaults::string(std::string_view key) const {
    // Each typed getter goes through value(), so it locks once and reads a copy; a key holding
    // another kind gives nullopt.
    auto v = value(key);
    if (v && v->string()) return *v->string();
    return std::nullopt;
}

std::optional<bool> KelUserDefaults::boolean(std::string_view key) const {
    auto v = value(key);
    return v ? v->boolean() : std::nullopt;
}

std::optional<std::int64_t> KelUserDefaults::integer(std::string_view key) const {
    auto v = value(key);
    return v ? v->integer() : std::nullopt;
}

std::optional<double> KelUserDefaults::number(std::string_view key) const {
    auto v = value(key);
    return v ? v->number() : std::nullopt;
}

std::optional<KelDefaultsValue::Dictionary> KelUserDefaults::dictionary(std::string_view key) const {
    auto v = value(key);
    if (v && v->dictionary()) return *v->dictionary();
    return std::nullopt;
}

std::vector<std::string> KelUserDefaults::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [k, v] : values_)
        out.push_back(k);
    return out;
}

bool KelUserDefaults::set(std::string_view key, KelDefaultsValue value) {
    std::string snapshot;
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        // The map changes even when the write below is blocked or fails, so the new value is
        // visible in memory while the call returns false.
        if (it != values_.end())
            it->second = std::move(value);
        else
            values_.emplace(std::string(key), std::move(value));
        if (file_.empty()) return true;
        if (writesBlocked_) return false;
        snapshot = snapshotLocked();
        // Snapshot and generation are taken together under the lock, so a higher generation holds
        // the later state.
        generation = ++generation_;
    }
    return persist(std::move(snapshot), generation);
}

bool KelUserDefaults::remove(std::string_view key) {
    std::string snapshot;
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        // Removing an absent key returns true without writing, even when writes are blocked.
        if (it == values_.end()) return true;
        values_.erase(it);
        if (file_.empty()) return true;
        if (writesBlocked_) return false;
        snapshot = snapshotLocked();
        generation = ++generation_;
    }
    return persist(std::move(snapshot), generation);
}

std::string KelUserDefaults::snapshotLocked() const {
    json out = json::object();
    for (const auto& [k, v] : values_)
        out[k] = toJson(v);
    // Invalid UTF-8 in a stored string is replaced rather than failing the whole write.
    return out.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

bool KelUserDefaults::persist(std::string snapshot, std::uint64_t generation) {
    // The file is written outside the value lock so that readers never wait for the disk.
    std::lock_guard writeLock(writeMutex_);
    // Lock order is writeMutex_, then mutex_; set and remove release mutex_ before calling here,
    // so the two locks are never taken in reverse.
    fs::path target;
    {
        std::lock_guard lock(mutex_);
        // A newer snapshot was (or is about to be) written; this one would only go back in time.
        if (generation != generation_) return true;
        // Example: set A gets generation 5 and set B gets 6; if B writes first, A then finds 6
        // here and returns true without writing, and if A writes first, B overwrites it.
        target = file_;
    }
    std::string error;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot create " + target.parent_path().string() + ": " + ec.message();
    } else if (auto written = writeFileAtomically(target, snapshot, kDefaultsFilePermissions); !written) {
        error = written.error().description();
    }
    // Success does not clear an earlier lastError_, so an old message stays until another failure
    // replaces it.
    if (!error.empty()) {
        std::lock_guard lock(mutex_);
        lastError_ = error;
    }
    return error.empty();
}

fs::path KelUserDefaults::filePath() const {
    std::lock_guard lock(mutex_);
    return file_;
}

// Set only when a damaged file was renamed during loading.
std::optional<fs::path> KelUserDefaults::damagedFileKeptAside() const {
    std::lock_guard lock(mutex_);
    return damagedAside_;
}

std::string KelUserDefaults::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

} // namespace kel
