/*
 * Builds the choices for the automatic-rule form and turns the form's selection into a rule.
 * candidateApplications keeps running regular applications that have an id, and drops this
 * application and repeated ids. It names each by its localized name or its id, and sorts by a
 * two-level key: folded lower case first, plain lower case to break ties. addRule looks the
 * selection up in a freshly built candidate list, so an application that has quit meanwhile adds
 * nothing.
 */
#include "Tilary/Studio/AutoRuleFormState.h"

#include "KelKit/Localization/KelCodePoints.h"
#include "Tilary/TilaViewModel.h"

#include <algorithm>
#include <unordered_set>

namespace tilary {

namespace {

// Latin letters with accents sort with their base letter (as a reader of any of our languages
// expects: "Ölçer" beside "Orkestra", not after "Zeta"); the accent only breaks ties.
std::string_view baseLetter(char32_t cp) {
    struct Fold {
        std::u32string_view letters;
        std::string_view base;
    };
    // Only lower-case forms are listed because sortKey lowercases before folding; ß folds to two
    // letters, so it sorts as "ss".
    static constexpr Fold folds[] = {
        {U"àáâãäåāăą", "a"},  {U"çćĉċč", "c"}, {U"ďđ", "d"},        {U"èéêëēĕėęě", "e"}, {U"ĝğġģ", "g"},
        {U"ìíîïĩīĭįı", "i"},  {U"ñńņňŉ", "n"}, {U"òóôõöøōŏő", "o"}, {U"śŝşšș", "s"},     {U"ţťŧț", "t"},
        {U"ùúûüũūŭůűų", "u"}, {U"ýÿŷ", "y"},   {U"źżž", "z"},       {U"ß", "ss"},
    };
    for (const auto& f : folds)
        if (f.letters.find(cp) != std::u32string_view::npos) return f.base;
    // An empty result means the caller keeps the code point as it is.
    return {};
}

struct SortKey {
    std::string primary;   // lower case, accents folded, combining marks dropped
    std::string secondary; // lower case
    friend bool operator<(const SortKey& a, const SortKey& b) {
        // For example, "éclair" and "eclair" share the primary key "eclair" and differ only in the
        // secondary key, where "eclair" comes first because 'e' is a smaller byte than the first
        // UTF-8 byte of 'é'.
        return a.primary != b.primary ? a.primary < b.primary : a.secondary < b.secondary;
    }
};

SortKey sortKey(std::string_view name) {
    SortKey key;
    while (!name.empty()) {
        const auto [cp, length] = kel::codepoints::decodeFirst(name);
        name.remove_prefix(length);
        std::string lower;
        // The lowercased text is decoded again below because it can hold more than one code point.
        kel::codepoints::appendLowercased(lower, cp);
        key.secondary += lower;
        for (std::string_view rest = lower; !rest.empty();) {
            const auto [c, n] = kel::codepoints::decodeFirst(rest);
            rest.remove_prefix(n);
            // Combining marks are dropped from the primary key only; they stay in the secondary
            // key, so they still break ties.
            if (kel::codepoints::isMark(c)) continue;
            if (const auto base = baseLetter(c); !base.empty())
                key.primary += base;
            else
                kel::codepoints::appendUtf8(key.primary, c);
        }
    }
    return key;
}

} // namespace

std::vector<RuleCandidate>
AutoRuleFormState::candidateApplications(const std::vector<platform::RunningApplicationInfo>& running,
                                         std::string_view ownBundleID) {
    struct Keyed {
        SortKey key;
        RuleCandidate candidate;
    };
    std::vector<Keyed> keyed;
    std::unordered_set<std::string> seen;
    for (const auto& app : running) {
        // Only applications with the regular activation policy and a non-empty id become
        // candidates.
        if (app.activationPolicy != platform::ActivationPolicy::regular) continue;
        if (!app.applicationId || app.applicationId->empty()) continue;
        const std::string& id = *app.applicationId;
        if (id == ownBundleID) continue;
        // The first entry for an id wins, and later entries with the same id are skipped.
        if (!seen.insert(id).second) continue;
        std::string name = app.localizedName && !app.localizedName->empty() ? *app.localizedName : id;
        keyed.push_back({sortKey(name), {id, std::move(name)}});
    }
    // stable_sort keeps entries with equal keys in their running-list order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<RuleCandidate> out;
    out.reserve(keyed.size());
    for (auto& k : keyed)
        out.push_back(std::move(k.candidate));
    return out;
}

std::vector<RuleCandidate> AutoRuleFormState::candidateApplications(const TilaViewModel& viewModel) {
    auto& workspace = viewModel.desktop().workspace;
    // When the workspace reports no id of its own, the fallback bundle id is excluded instead.
    std::string own = workspace.ownApplicationId().value_or("");
    if (own.empty()) own = std::string(TilaViewModel::fallbackBundleID);
    return candidateApplications(workspace.runningApplications(), own);
}

bool AutoRuleFormState::showsDisplayPicker(const TilaViewModel& viewModel) {
    // With a single display there is nothing to choose, so the picker needs at least two.
    return viewModel.displays().size() >= 2;
}

std::vector<RuleDisplayChoice> AutoRuleFormState::displayChoices(const TilaViewModel& viewModel) {
    std::vector<RuleDisplayChoice> out;
    const auto& displays = viewModel.displays();
    for (std::size_t i = 0; i < displays.size(); ++i)
        out.push_back({static_cast<int>(i), displays[i].name});
    return out;
}

bool AutoRuleFormState::addRule(TilaViewModel& viewModel) const {
    if (!canAddRule()) return false;
    const auto candidates = candidateApplications(viewModel);
    const auto it = std::find_if(candidates.begin(), candidates.end(), [this](const RuleCandidate& c) {
        return c.bundleID == selectedRunningBundleID;
    });
    // A selection that is not among the current candidates adds nothing, and addRule returns
    // false.
    if (it == candidates.end()) return false;
    viewModel.addOrUpdateAutoRule(it->bundleID, it->name, selectedPreset, selectedDisplayIndex);
    return true;
}

} // namespace tilary
