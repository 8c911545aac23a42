/*
 * Creates a private folder tree under /tmp with data, config and a runtime folder, and maps it
 * into the environment variables that the application reads. It also reads the application's JSON
 * log back, one record per line.
 */
#include "support/x11/TilaryHome.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdlib.h>
#include <system_error>

namespace fs = std::filesystem;

namespace tilary::xtest {

TilaryHome::TilaryHome(std::string_view tag) {
    std::string templ = "/tmp/tilary-" + std::string(tag) + "-XXXXXX";
    // When mkdtemp fails, path_ stays empty and ok() is false.
    if (::mkdtemp(templ.data()) == nullptr) return;
    std::error_code ec;
    for (const char* sub : {"data", "config", "run"})
        fs::create_directories(fs::path(templ) / sub, ec);
    // The runtime folder must be private, as the base-directory rules ask.
    fs::permissions(fs::path(templ) / "run", fs::perms::owner_all, fs::perm_options::replace, ec);
    // path_ is set only when that last call left no error.
    if (!ec) path_ = templ;
}

TilaryHome::~TilaryHome() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

std::map<std::string, std::string> TilaryHome::environment(const std::string& display,
                                                           const std::string& busAddress) const {
    return {{"DISPLAY", display},
            {"XDG_DATA_HOME", (path_ / "data").string()},
            {"XDG_CONFIG_HOME", (path_ / "config").string()},
            {"XDG_RUNTIME_DIR", (path_ / "run").string()},
            {"DBUS_SESSION_BUS_ADDRESS",
             busAddress.empty() ? "unix:path=" + (path_ / "run/no-bus").string() : busAddress},
            {"QT_QPA_PLATFORM", ""}};
}

std::vector<TilaryLogLine> TilaryHome::logLines() const {
    std::vector<TilaryLogLine> lines;
    std::ifstream in(logFile());
    for (std::string text; std::getline(in, text);) {
        // Parsing with exceptions off: a malformed line comes back discarded and is skipped, and a
        // missing field reads as an empty string.
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) continue;
        lines.push_back({j.value("level", ""), j.value("category", ""), j.value("message", "")});
    }
    return lines;
}

int TilaryHome::countLogged(std::string_view fragment) const {
    int n = 0;
    for (const auto& line : logLines())
        n += line.message.find(fragment) != std::string::npos;
    return n;
}

} // namespace tilary::xtest
