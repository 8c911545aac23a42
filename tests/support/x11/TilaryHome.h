#pragma once
// A private home for runs of the real application in one test: data, config and runtime folders
// under a fresh temporary folder (removed again at the end), the environment that points the
// application at them, and its files (log, state). Never the user's own session bus: unless a test
// names a bus of its own, the address leads nowhere and scripting stays off.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tilary::xtest {

struct TilaryLogLine {
    std::string level, category, message;
};

class TilaryHome {
public:
    // `tag` names the temporary folder ("/tmp/tilary-<tag>-XXXXXX").
    explicit TilaryHome(std::string_view tag);
    ~TilaryHome();
    TilaryHome(const TilaryHome&) = delete;
    TilaryHome& operator=(const TilaryHome&) = delete;

    // The folders exist.
    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view child) const { return path_ / child; }

    // DISPLAY, the XDG folders, the session bus (`busAddress`, or none) and Qt's own platform choice.
    std::map<std::string, std::string> environment(const std::string& display,
                                                   const std::string& busAddress = {}) const;

    std::filesystem::path logFile() const { return path_ / "data/Kelvanor/Tilary/logs/tilary.log"; }
    std::filesystem::path stateFile() const { return path_ / "data/Tilary/tilary-store.json"; }
    // The log's records in order; lines that are not JSON objects are skipped.
    std::vector<TilaryLogLine> logLines() const;
    // How many records' messages contain `fragment`.
    int countLogged(std::string_view fragment) const;

private:
    std::filesystem::path path_;
};

} // namespace tilary::xtest
