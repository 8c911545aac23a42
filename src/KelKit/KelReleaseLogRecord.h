#pragma once
// One release of an application, as one line of the shipped release log.

#include "KelKit/KelLanguage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

struct KelReleaseLogRecord {
    std::string timestamp;
    std::string app;
    std::string fromVersion = "0.0.0";
    std::string toVersion = "1.0.0";
    std::int64_t fromBuild = 0;
    std::int64_t toBuild = 100;
    std::string bumpKind = "patch";
    std::string section = "Changed";
    std::string summary;
    std::vector<std::string> details;
    std::map<std::string, std::string> summaryI18n;
    std::map<std::string, std::vector<std::string>> detailsI18n;
    std::string gitCommit;

    // timestamp-app-toVersion-toBuild.
    std::string id() const;
    // The date part of the timestamp (its first 10 characters).
    std::string shortDate() const;

    // The language's own text, then its parent's (pt-PT → pt-BR, zh-Hant → zh-Hans), then English,
    // then the untranslated field.
    std::string localizedSummary(KelLanguage language) const;
    std::vector<std::string> localizedDetails(KelLanguage language) const;

    // One JSON object; absent keys take the defaults above, a key of the wrong type fails.
    static std::optional<KelReleaseLogRecord> fromJson(std::string_view json);

    friend bool operator==(const KelReleaseLogRecord&, const KelReleaseLogRecord&) = default;
};

} // namespace kel
