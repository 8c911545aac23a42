/*
 * Turns the words after the program name into one TilaCliRequest by matching them against a
 * constant verb table, and prints that same table as help text. parse first separates options from
 * words, answers help and version before looking for any verb, then checks the wheel and quick-bar
 * toggles, then looks for a two-word verb before a one-word one. Each matched verb's Param slots
 * decide how many words are required and allowed, and how each becomes a bus argument: a string, a
 * uint64 window id or an int32 display index, with the fixed display presets filled in untyped.
 * helpText walks the same verbs array, so a verb added there shows up in both.
 */
#include "Tilary/Cli/TilaCommandLine.h"

#include "Tilary/Cli/TilaCliNames.h"
#include "TilaryCore/SmartTileLayout.h"
#include "TilaryCore/StashedWindowEdge.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>

namespace tilary::TilaCommandLine {

namespace {

// What a position in a verb's argument list holds.
enum class Param : std::uint8_t {
    text,            // sent as given (a preset, layout, name, id or value: the service checks it)
    window,          // an X window id, decimal or 0x hexadecimal
    optionalText,    // a text that may be left out (sent empty)
    optionalDisplay, // a display index that may be left out (sent as -1: the window's own display)
    optionalKey,     // `settings get`: a field to show, checked by the client against the answer
    nextDisplay,     // nothing typed; the preset "nextDisplay" is sent
    previousDisplay, // nothing typed; the preset "previousDisplay" is sent
};

struct Verb {
    std::string_view words; // one or two words
    std::string_view method;
    std::array<Param, 3> params;
    // Only params[0..paramCount) are read; unused array slots value-initialize to Param::text and
    // are never looked at.
    int paramCount;
    TilaCliOutput output;
    std::string_view usage; // the arguments as typed, for the help and usage errors
    // Both summaries are handed to t() in helpText, English first.
    std::string_view summaryEn;
    std::string_view summaryTr;
};

using P = Param;
using O = TilaCliOutput;

// The 26 in the type must equal the entries listed: more entries fail to compile, and fewer leave
// empty verbs that helpText would still print. Each words string appears once, although parse
// keeps the last match it finds. Several entries share a method (workspaces and workspace list;
// snap, next-display and previous-display all call SnapFront), so such aliases differ only in the
// words typed and the slots filled.
constexpr std::array<Verb, 26> verbs{{
    {"snap",
     "SnapFront",
     {P::text},
     1,
     O::message,
     "<preset>",
     "Snap the front window to a preset; again cycles its size",
     "Öndeki pencereyi hazır konuma yerleştir; "
     "tekrar boyutu değiştirir"},
    {"snap-window",
     "SnapWindow",
     {P::window, P::text, P::optionalDisplay},
     3,
     O::message,
     "<window-id> <preset> [display]",
     "Snap a window (X id from `tilary windows`), on a display index",
     "Bir pencereyi (X kimliği `tilary windows` ile) bir monitöre yerleştir"},
    {"next-display",
     "SnapFront",
     {P::nextDisplay},
     1,
     O::message,
     "",
     "Move the front window to the next display",
     "Öndeki pencereyi sonraki monitöre taşı"},
    {"previous-display",
     "SnapFront",
     {P::previousDisplay},
     1,
     O::message,
     "",
     "Move the front window to the previous display",
     "Öndeki pencereyi önceki monitöre taşı"},
    {"tile",
     "Tile",
     {P::text},
     1,
     O::message,
     "<layout>",
     "Tile the visible windows with a layout",
     "Açık pencereleri bir düzenle diz"},
    {"swap", "Swap", {}, 0, O::message, "", "Swap the two front windows", "Öndeki iki pencereyi takas et"},
    {"undo", "Undo", {}, 0, O::message, "", "Undo the last snap", "Son yerleştirmeyi geri al"},
    {"park",
     "TogglePark",
     {P::optionalText},
     1,
     O::message,
     "[left|right]",
     "Park the front window at a screen edge, or bring it back",
     "Öndeki pencereyi kenara park et veya geri getir"},
    {"unpark-all",
     "RestoreParked",
     {},
     0,
     O::message,
     "",
     "Bring every parked window back",
     "Park edilen tüm pencereleri geri getir"},
    {"windows",
     "ListWindows",
     {},
     0,
     O::windows,
     "",
     "List the windows (X id, frame, display)",
     "Pencereleri listele (X kimliği, çerçeve, monitör)"},
    {"displays",
     "ListDisplays",
     {},
     0,
     O::displays,
     "",
     "List the displays and their signature",
     "Monitörleri ve imzalarını listele"},
    {"workspaces",
     "ListWorkspaces",
     {},
     0,
     O::workspaces,
     "",
     "List the workspaces",
     "Çalışma alanlarını listele"},
    {"workspace list",
     "ListWorkspaces",
     {},
     0,
     O::workspaces,
     "",
     "List the workspaces",
     "Çalışma alanlarını listele"},
    {"workspace apply",
     "ApplyWorkspace",
     {P::text},
     1,
     O::message,
     "<name|id>",
     "Apply a workspace",
     "Bir çalışma alanını uygula"},
    {"workspace capture",
     "CaptureWorkspace",
     {P::text},
     1,
     O::message,
     "<name>",
     "Save the current windows as a workspace",
     "Açık pencereleri çalışma alanı olarak kaydet"},
    {"workspace delete",
     "DeleteWorkspace",
     {P::text},
     1,
     O::message,
     "<name|id>",
     "Delete a workspace",
     "Bir çalışma alanını sil"},
    {"rules", "ListRules", {}, 0, O::rules, "", "List the automatic rules", "Otomatik kuralları listele"},
    {"rule list", "ListRules", {}, 0, O::rules, "", "List the automatic rules", "Otomatik kuralları listele"},
    {"rule add",
     "AddRule",
     {P::text, P::text, P::optionalDisplay},
     3,
     O::message,
     "<app-id> <preset> [display]",
     "Place an application at a preset whenever it becomes active",
     "Bir uygulamayı etkinleşince hazır konuma yerleştir"},
    {"rule delete",
     "DeleteRule",
     {P::text},
     1,
     O::message,
     "<app-id|id>",
     "Delete an automatic rule",
     "Otomatik kuralı sil"},
    {"rule toggle",
     "ToggleRule",
     {P::text},
     1,
     O::message,
     "<app-id|id>",
     "Turn an automatic rule on or off",
     "Otomatik kuralı aç veya kapat"},
    {"settings",
     "GetSettings",
     {P::optionalKey},
     1,
     O::settings,
     "[key]",
     "Show the settings",
     "Ayarları göster"},
    {"settings get",
     "GetSettings",
     {P::optionalKey},
     1,
     O::settings,
     "[key]",
     "Show the settings, or one",
     "Ayarları veya birini göster"},
    {"settings set",
     "SetSetting",
     {P::text, P::text},
     2,
     O::message,
     "<key> <value>",
     "Change a setting",
     "Bir ayarı değiştir"},
    {"studio", "OpenStudio", {}, 0, O::message, "", "Open the studio window", "Stüdyo penceresini aç"},
    {"switcher",
     "ToggleSwitcher",
     {},
     0,
     O::message,
     "",
     "Show or hide the window switcher (also: wheel, quick-bar)",
     "Pencere değiştiriciyi göster veya gizle (ayrıca: wheel, quick-bar)"},
}};

// Verbs left out of the help's table to keep it short (the switcher's line names them).
struct Alias {
    // Matched against the first word only; a toggle takes no arguments.
    std::string_view words;
    std::string_view method;
};
// Checked before the verb table, so a verb given the same words would never be reached.
constexpr std::array<Alias, 2> toggles{{{"wheel", "ToggleWheel"}, {"quick-bar", "ToggleQuickBar"}}};

// When the first argument is one of these, parse returns the default startApplication request at
// once and leaves the rest for Qt. Only the first argument is checked, so 'tilary --json -platform
// xcb' is instead reported as an unknown option '-platform'.
constexpr std::array<std::string_view, 10> qtOptions{
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin",  "-display",
    "-style",    "-stylesheet",         "-reverse",       "-session", "-qwindowgeometry"};

// True for a dash followed only by digits, such as '-1', so a negative display index stays a word
// instead of an unknown option; a lone '-' fails the size test and has its own check in parse.
bool isNumberLike(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' &&
           std::all_of(arg.begin() + 1, arg.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads decimal, or hexadecimal after 0x or 0X: '0x1a00007' gives 27262983. The prefix needs at
// least one character after it, so '0x' alone is read as decimal and stops at the x.
std::optional<std::uint64_t> windowId(const std::string& text) {
    std::uint64_t value = 0;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    // first == last catches empty input, end != last rejects trailing text such as '12ab', a value
    // past 2^64-1 sets error, and a zero id is refused.
    if (first == last || error != std::errc() || end != last || value == 0) return std::nullopt;
    return value;
}

// Any int32 is accepted, negatives included, since from_chars reads a leading minus: '-1' gives
// -1, the same value as leaving the index out. No check against the actual displays is made here.
std::optional<std::int32_t> displayIndex(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Only action and message matter in the result; call stays empty.
TilaCliRequest usageError(std::string message) {
    TilaCliRequest r;
    r.action = TilaCliRequest::Action::usageError;
    r.message = std::move(message);
    return r;
}

// For park this gives 'tilary park [left|right]'; a verb with empty usage gets no trailing space.
std::string usageLine(const Verb& v) {
    std::string line = "tilary " + std::string(v.words);
    if (!v.usage.empty()) line += " " + std::string(v.usage);
    return line;
}

} // namespace

// Returns at the first problem found, so at most one usage error is reported per run.
TilaCliRequest parse(std::span<const std::string> args, const TilaTranslate& t) {
    TilaCliRequest request;
    // Qt's own start-up options ("-platform xcb") still start the application.
    if (args.empty() || std::find(qtOptions.begin(), qtOptions.end(), args.front()) != qtOptions.end())
        return request;
    std::vector<std::string> words;
    bool help = false, version = false, optionsEnded = false;
    for (const auto& arg : args) {
        // A word is anything after '--', an empty argument, one not starting with a dash, a lone
        // '-', or a negative number; so in 'tilary snap-window 0x1a00007 left-half -1' the -1
        // stays the display index.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-" || isNumberLike(arg)) {
            words.push_back(arg);
        } else if (arg == "--") {
            // After '--' even '--json' or '--help' is taken as a word, letting a workspace name
            // start with a dash.
            optionsEnded = true;
        } else if (arg == "--json") {
            request.json = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version" || arg == "-V") {
            version = true;
        } else {
            // An unknown option fails at once, even when a help flag came earlier.
            return usageError(t("unknown option '" + arg + "'; see tilary --help",
                                "bilinmeyen seçenek '" + arg + "'; tilary --help komutuna bakın"));
        }
    }
    // Help wins over version and over any verb, and 'help' as the first word counts too, so
    // 'tilary help snap' prints the full help instead of an error.
    if (help || (!words.empty() && words[0] == "help")) {
        request.action = TilaCliRequest::Action::help;
        return request;
    }
    // Version is reported even when words follow, as in 'tilary snap -V'.
    if (version) {
        request.action = TilaCliRequest::Action::version;
        return request;
    }
    if (words.empty())
        return usageError(
            t("a command is missing; see tilary --help", "komut eksik; tilary --help komutuna bakın"));

    // 'tilary wheel' becomes a ToggleWheel call with no arguments and the default message output;
    // any extra word is a usage error.
    for (const auto& toggle : toggles) {
        if (words[0] != toggle.words) continue;
        if (words.size() > 1)
            return usageError(t("too many arguments; usage: tilary " + std::string(toggle.words),
                                "fazla argüman; kullanım: tilary " + std::string(toggle.words)));
        request.action = TilaCliRequest::Action::call;
        request.call.method = std::string(toggle.method);
        return request;
    }

    // Two-word verbs first ("workspace apply"), then one word.
    const Verb* verb = nullptr;
    std::size_t consumed = 0;
    // Trying two words first lets 'workspace apply Home' match 'workspace apply'. A one-word verb
    // still takes a following word as an argument: 'settings inner-gap' finds no 'settings
    // inner-gap' verb, matches 'settings', and keeps inner-gap as its key.
    if (words.size() >= 2) {
        const std::string two = words[0] + " " + words[1];
        for (const auto& v : verbs)
            if (v.words == two) verb = &v, consumed = 2;
    }
    if (!verb) {
        for (const auto& v : verbs)
            if (v.words == words[0]) verb = &v, consumed = 1;
    }
    // Reached only when neither form matched. If some verb begins with the first word plus a
    // space, that word is a group such as 'workspace' or 'rule' and the message names the unknown
    // sub-command; 'snap' is no group, because 'snap-window' continues with a dash.
    if (!verb) {
        // A group word alone or with an unknown second word ("workspace frobnicate").
        for (const auto& v : verbs)
            if (v.words.starts_with(words[0] + " "))
                return usageError(
                    t("unknown " + words[0] + " command" + (words.size() > 1 ? " '" + words[1] + "'" : "") +
                          "; see tilary --help",
                      "bilinmeyen " + words[0] + " komutu" + (words.size() > 1 ? " '" + words[1] + "'" : "") +
                          "; tilary --help komutuna bakın"));
        return usageError(t("unknown command '" + words[0] + "'; see tilary --help",
                            "bilinmeyen komut '" + words[0] + "'; tilary --help komutuna bakın"));
    }

    const std::vector<std::string> given(words.begin() + static_cast<std::ptrdiff_t>(consumed), words.end());
    // typed counts the slots a user can fill; required counts only text and window slots, so
    // optional slots may be left off the end. For snap-window typed is 3 and required is 2, so two
    // or three words pass.
    int typed = 0; // parameters the user types
    int required = 0;
    for (int i = 0; i < verb->paramCount; ++i) {
        const Param p = verb->params[static_cast<std::size_t>(i)];
        // Preset slots take no typed word, so next-display accepts no arguments: typed and
        // required both stay 0.
        if (p == Param::nextDisplay || p == Param::previousDisplay) continue;
        ++typed;
        if (p == Param::text || p == Param::window) ++required;
    }
    if (static_cast<int>(given.size()) < required)
        return usageError(t("missing argument; usage: " + usageLine(*verb),
                            "eksik argüman; kullanım: " + usageLine(*verb)));
    if (static_cast<int>(given.size()) > typed)
        return usageError(t("too many arguments; usage: " + usageLine(*verb),
                            "fazla argüman; kullanım: " + usageLine(*verb)));

    request.action = TilaCliRequest::Action::call;
    request.call.method = std::string(verb->method);
    request.output = verb->output;
    // next indexes into given and advances only when a slot used a word, so preset slots do not
    // shift the typed arguments.
    std::size_t next = 0;
    for (int i = 0; i < verb->paramCount; ++i) {
        const Param p = verb->params[static_cast<std::size_t>(i)];
        // arg is null once the typed words run out. In this table every required slot comes before
        // any optional one, so the count checks above leave only optional slots to see null.
        const std::string* arg = next < given.size() ? &given[next] : nullptr;
        switch (p) {
        // The preset's raw value is sent as the first argument, making next-display a SnapFront
        // call; continue skips the ++next below because no word was used.
        case Param::nextDisplay:
            request.call.arguments.emplace_back(
                std::string(WindowSnapPreset(WindowSnapPreset::nextDisplay).rawValue()));
            continue;
        case Param::previousDisplay:
            request.call.arguments.emplace_back(
                std::string(WindowSnapPreset(WindowSnapPreset::previousDisplay).rawValue()));
            continue;
        case Param::text:
        case Param::optionalText:
            // An omitted optional text is sent as an empty string, so the call still carries one
            // argument per slot: a bare 'tilary park' sends ''.
            request.call.arguments.emplace_back(arg ? *arg : std::string());
            break;
        case Param::window: {
            // arg is non-null here, since window slots are required and come first.
            const auto id = windowId(*arg);
            if (!id)
                return usageError(
                    t("'" + *arg +
                          "' is not a window id (a number such as 0x1a00007); usage: " + usageLine(*verb),
                      "'" + *arg + "' bir pencere kimliği değil (0x1a00007 gibi bir sayı); kullanım: " +
                          usageLine(*verb)));
            // Goes out as the uint64 alternative of TilaBusArgument.
            request.call.arguments.emplace_back(*id);
            break;
        }
        case Param::optionalDisplay: {
            // Left out, the index goes out as -1; a typed number replaces it after parsing alone.
            std::int32_t index = -1;
            if (arg) {
                const auto parsed = displayIndex(*arg);
                if (!parsed)
                    return usageError(t("'" + *arg + "' is not a display index (0 is the primary display)",
                                        "'" + *arg + "' bir monitör sırası değil (0 ana monitördür)"));
                index = *parsed;
            }
            request.call.arguments.emplace_back(index);
            break;
        }
        case Param::optionalKey:
            // optionalKey adds no bus argument: the key is kept in settingKey for the client to
            // pick one field out of the answer, so GetSettings is always called with no arguments.
            if (arg) request.settingKey = *arg;
            break;
        }
        // Every slot that used a word advances here, including optionalKey and text slots.
        if (arg) ++next;
    }
    return request;
}

// Builds the whole help in the language t picks: a header, one line per verb in table order, the
// preset and layout names, options, exit codes and examples. The toggles appear only through the
// switcher's summary.
std::string helpText(const TilaTranslate& t) {
    std::string text = t(
        "Usage: tilary [command] [arguments] [--json]\n"
        "Without a command, starts Tilary. With one, asks the running Tilary to do it.\n\nCommands:\n",
        "Kullanım: tilary [komut] [argümanlar] [--json]\n"
        "Komut olmadan Tilary'yi başlatır. Komutla, çalışan Tilary'den bunu yapmasını ister.\n\nKomutlar:\n");
    for (const auto& v : verbs) {
        // substr(7) drops the 'tilary ' prefix that usageLine adds, leaving for example 'snap
        // <preset>'.
        std::string line = "  " + usageLine(v).substr(7);
        // Pads short lines to 44 characters so every summary starts in the same column;
        // snap-window's line, the longest, is exactly 44.
        if (line.size() < 44) line.resize(44, ' ');
        text += line + " " + t(v.summaryEn, v.summaryTr) + "\n";
    }
    // The names come from each case's raw value through kebabCase, so a new preset or layout
    // appears here without editing this text.
    text += t("\nPresets: ", "\nHazır konumlar: ") + kebabNames<WindowSnapPreset>() + "\n";
    text += t("Layouts: ", "Düzenler: ") + kebabNames<SmartTileLayout>() + "\n";
    text += t("Names are also accepted as stored (leftHalf, masterStack).\n",
              "Adlar kayıtlı biçimleriyle de kabul edilir (leftHalf, masterStack).\n");
    text +=
        t("\nOptions:\n  --json      answers as JSON\n  --help      this text\n  --version   the version\n",
          "\nSeçenekler:\n  --json      yanıtlar JSON olarak\n  --help      bu metin\n  --version   sürüm\n");
    // These codes match exitDone through exitNotRunning in TilaCommandLine.h.
    text += t("\nExit status: 0 done, 1 the command failed, 2 usage error, 3 Tilary is not running.\n",
              "\nÇıkış kodu: 0 tamam, 1 komut başarısız, 2 kullanım hatası, 3 Tilary çalışmıyor.\n");
    text += t("\nExamples:\n  tilary snap left-half\n  tilary tile master-stack\n  tilary windows --json\n"
              "  tilary workspace apply \"Deep Work\"\n  tilary settings set innerGap 12\n",
              "\nÖrnekler:\n  tilary snap left-half\n  tilary tile master-stack\n  tilary windows --json\n"
              "  tilary workspace apply \"Deep Work\"\n  tilary settings set innerGap 12\n");
    return text;
}

} // namespace tilary::TilaCommandLine
