#pragma once
// Opens the maker's web feedback form in the browser, pre-filled with the kind of feedback, the
// system, the application and its version. Stateless: every call reads the overrides afresh.

#include "KelKit/KelFeedbackKind.h"
#include "KelKit/KelLanguage.h"
#include "KelKit/KelUserDefaults.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class SystemPort;
}

namespace kel {

class KelFeedbackService {
public:
    // The feedback site, unless redirected by a parameter, the environment or the user defaults.
    static constexpr std::string_view defaultBaseURL = "https://kelvanor.com";
    static constexpr std::string_view baseURLEnvironmentVariable = "KELVANOR_FEEDBACK_BASE_URL";
    static constexpr std::string_view baseURLDefaultsKey = "com.kelvanor.feedbackBaseURL";

    // The form's address: base + "/tr/geri-bildirim" (Turkish) or "/<code>/feedback", with the query
    // type, source, os, app (when the slug is not empty) and version (when not empty). Nothing when
    // the base does not make an absolute URL.
    static std::optional<std::string> webFeedbackURL(std::string_view appName, std::string_view version,
                                                     KelFeedbackKind kind, KelLanguage language,
                                                     std::optional<std::string_view> baseURL = std::nullopt,
                                                     KelUserDefaults& defaults = KelUserDefaults::standard());

    // Opens the form through the desktop. Only http and https addresses are opened, since the base
    // can come from the environment or the defaults. False when nothing was opened.
    static bool openInBrowser(platform::SystemPort& system, std::string_view appName,
                              std::string_view version, KelFeedbackKind kind, KelLanguage language,
                              std::optional<std::string_view> baseURL = std::nullopt,
                              KelUserDefaults& defaults = KelUserDefaults::standard());

    // Letters and decimal digits of any script in lower case, with the marks that go with them;
    // everything else removed ("Çalışkan Dağ" -> "çalışkandağ").
    static std::string normalizedAppSlug(std::string_view appName);
    // "Linux 6.1.0 (x86_64)": system name, its version as major.minor.patch, architecture.
    static std::string currentOSDescription();
    // The first non-blank of: override, $KELVANOR_FEEDBACK_BASE_URL, the defaults key, the built-in
    // address; trimmed of white space and then of "/" at both ends.
    static std::string resolvedBaseURL(std::optional<std::string_view> override = std::nullopt,
                                       KelUserDefaults& defaults = KelUserDefaults::standard());
};

} // namespace kel
