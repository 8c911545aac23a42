/*
 * Builds the pre-filled feedback form address and hands it to the system port to open. The base
 * address is chosen from four sources in turn, trimmed, and checked to be an absolute URL. Only
 * then are the localized path and the query appended. The query carries the feedback kind, a
 * description of the kernel, a letter-and-digit slug of the app name and the version, each
 * percent-encoded. Opening also limits the scheme to http or https.
 */
#include "KelKit/KelFeedbackService.h"

#include "KelKit/KelTextUtil.h"
#include "KelKit/Localization/KelCodePoints.h"
#include "Platform/SystemPort.h"

#include <cstdlib>
#include <sys/utsname.h>

namespace kel {

using namespace textutil;

namespace {

bool isAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The scheme of an absolute URL ("https"), or nothing.
std::optional<std::string_view> schemeOf(std::string_view url) {
    const auto colon = url.find(':');
    // The scheme must be non-empty and start with a letter: ":x" and "1a:b" are both rejected.
    if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(url[0])) return std::nullopt;
    for (char c : url.substr(0, colon))
        if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    return url.substr(0, colon);
}

// scheme://authority[/path] made only of characters a URL may hold, percent escapes complete, and
// no query or fragment (the form's path and query are appended to it).
bool isUsableBase(std::string_view base) {
    const auto scheme = schemeOf(base);
    if (!scheme) return false;
    const std::string_view rest = base.substr(scheme->size() + 1);
    if (rest.substr(0, 2) != "//") return false;
    const std::string_view afterSlashes = rest.substr(2);
    if (afterSlashes.substr(0, afterSlashes.find('/')).empty()) return false; // no host
    // "?" and "#" are not in this set, which is how a query or fragment is refused. Spaces and
    // non-ASCII bytes fail the same way.
    static constexpr std::string_view allowed = "-._~:/[]@!$&'()*+,;=";
    for (std::size_t i = 0; i < base.size(); ++i) {
        const char c = base[i];
        if (isAsciiAlpha(c) || isAsciiDigit(c) || allowed.find(c) != std::string_view::npos) continue;
        // A "%" needs two hex digits after it, so "%2F" passes and "%zz" fails.
        if (c == '%' && i + 2 < base.size() && isHexDigit(base[i + 1]) && isHexDigit(base[i + 2])) continue;
        return false;
    }
    return true;
}

// Query values keep what a query may hold literally, except the separators "&", "=" and "+".
std::string encodeQueryValue(std::string_view value) {
    return percentEncoded(value, "!$'()*,;:@/?");
}

// The leading "major.minor.patch" of a kernel release such as "6.1.0-18-amd64", missing parts as 0.
std::string numericVersion(std::string_view release) {
    int parts[3] = {0, 0, 0};
    std::size_t part = 0;
    bool any = false;
    for (char c : release) {
        if (isAsciiDigit(c)) {
            // Digits accumulate into the current part. The cap below stops the loop before the int
            // could overflow, keeping the value reached so far.
            parts[part] = parts[part] * 10 + (c - '0');
            any = true;
            if (parts[part] > 99999) break;
        } else if (c == '.' && any && part < 2) {
            ++part;
        } else {
            break;
        }
    }
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

} // namespace

std::string KelFeedbackService::resolvedBaseURL(std::optional<std::string_view> override,
                                                KelUserDefaults& defaults) {
    std::string chosen;
    if (override && !trimWhitespace(*override).empty()) {
        chosen = std::string(*override);
    } else if (const char* env = std::getenv(std::string(baseURLEnvironmentVariable).c_str());
               env != nullptr && !trimWhitespace(env).empty()) {
        chosen = env;
    } else if (const auto stored = defaults.string(baseURLDefaultsKey);
               stored && !trimWhitespace(*stored).empty()) {
        chosen = *stored;
    } else {
        chosen = std::string(defaultBaseURL);
    }
    std::string_view t = trimWhitespace(chosen);
    while (!t.empty() && t.front() == '/')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == '/')
        t.remove_suffix(1);
    return std::string(t);
}

std::optional<std::string> KelFeedbackService::webFeedbackURL(std::string_view appName,
                                                              std::string_view version, KelFeedbackKind kind,
                                                              KelLanguage language,
                                                              std::optional<std::string_view> baseURL,
                                                              KelUserDefaults& defaults) {
    const std::string base = resolvedBaseURL(baseURL, defaults);
    if (!isUsableBase(base)) return std::nullopt;
    // Turkish gets a translated path; every other language uses "feedback" under its own code.
    const std::string path = language == KelLanguage::tr ? std::string("/tr/geri-bildirim")
                                                         : "/" + std::string(language.code()) + "/feedback";

    std::string url = base + path;
    url += "?type=" + encodeQueryValue(kind.id());
    url += "&source=desktop_app";
    url += "&os=" + encodeQueryValue(currentOSDescription());
    // An app name with no letters or digits gives an empty slug, and the app parameter is then
    // left out.
    if (const std::string slug = normalizedAppSlug(appName); !slug.empty())
        url += "&app=" + encodeQueryValue(slug);
    if (!version.empty()) url += "&version=" + encodeQueryValue(version);
    return url;
}

bool KelFeedbackService::openInBrowser(platform::SystemPort& system, std::string_view appName,
                                       std::string_view version, KelFeedbackKind kind, KelLanguage language,
                                       std::optional<std::string_view> baseURL, KelUserDefaults& defaults) {
    const auto url = webFeedbackURL(appName, version, kind, language, baseURL, defaults);
    if (!url) return false;
    // The dereference holds because the address begins with a base that passed isUsableBase.
    // Lower-casing lets "HTTPS" through as well.
    const auto scheme = asciiLowercased(*schemeOf(*url));
    if (scheme != "https" && scheme != "http") return false;
    return system.openURL(*url);
}

std::string KelFeedbackService::normalizedAppSlug(std::string_view appName) {
    std::string out;
    // A combining mark belongs to the letter before it ("e" + U+0301, Devanagari vowel signs): it
    // stays when that letter stays.
    bool keptPrevious = false;
    while (!appName.empty()) {
        const auto [cp, length] = codepoints::decodeFirst(appName);
        appName.remove_prefix(length);
        const bool keep = codepoints::isLetter(cp) || codepoints::isDecimalDigit(cp) ||
                          (keptPrevious && codepoints::isMark(cp));
        if (keep) codepoints::appendLowercased(out, cp);
        keptPrevious = keep;
    }
    return out;
}

std::string KelFeedbackService::currentOSDescription() {
    utsname info{};
    // If uname fails, the bare system name is the whole description.
    if (::uname(&info) != 0) return "Linux";
    return std::string(info.sysname) + " " + numericVersion(info.release) + " (" + info.machine + ")";
}

} // namespace kel
