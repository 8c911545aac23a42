#pragma once
// Shared by the view-model tests: a simulated desktop on the manual loop, a view model whose
// store, log, login item, defaults and catalogs live in a temporary folder, and readers for what it
// showed and logged.

#include "KelKit/KelAppLogger.h"
#include "KelKit/KelLanguage.h"
#include "KelKit/KelUserDefaults.h"
#include "KelKit/Localization/KelLocalizationStore.h"
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Tilary/TilaViewModel.h"
#include "TilaryCore/WindowLayoutCalculator.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tilary::test {

using testsupport::TempFolder;

struct Toast {
    std::string message;
    bool isError = false;
    friend bool operator==(const Toast&, const Toast&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Toast& t) {
        return os << (t.isError ? "error: " : "") << t.message;
    }
};

// Standard display: frame (0, 0, 1440, 900), visible (0, 25, 1440, 875); with the default padding
// and gap of 8 the left half is (8, 33, 708, 859) and the right half (724, 33, 708, 859).
inline constexpr platform::Rect kLeftHalf{8, 33, 708, 859};
inline constexpr platform::Rect kRightHalf{724, 33, 708, 859};
inline constexpr platform::Rect kSomewhere{200, 150, 600, 400};
inline constexpr platform::ProcessId kTilaryPID = 1;
inline constexpr const char* kTilaryID = "org.kelvanor.tilary";

class ViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        defaults->set(kel::KelLanguage::defaultsKey, "en");
        sim.addStandardDisplay(1, "Built-in");
        sim.setOwnApplication(kTilaryPID, kTilaryID);
        sim.addApplication({.pid = kTilaryPID, .applicationId = kTilaryID, .name = "Tilary"});
    }
    void TearDown() override { vm.reset(); }

    TilaViewModelOptions options() {
        TilaViewModelOptions o;
        o.storeDirectory = tmp / "store";
        o.logDirectory = tmp / "logs";
        o.launchAtLogin =
            kel::KelLaunchAtLogin(tmp / "autostart" / "tilary.desktop", "/usr/bin/tilary", "Tilary");
        o.userDefaults = defaults.get();
        o.localizationStore = &localizations;
        o.bundle = &bundle;
        o.permissionResetTool = tmp / "no-such-tool";
        return o;
    }

    // Creates the view model (running its start-up) and records its toasts.
    TilaViewModel& start(TilaViewModelOptions o) {
        vm = std::make_unique<TilaViewModel>(sim.desktop(), std::move(o));
        vm->addChangeObserver([this](TilaPublishedField field) {
            if (field == TilaPublishedField::toast && vm->toastMessage())
                toasts.push_back({*vm->toastMessage(), vm->toastIsError()});
        });
        return *vm;
    }
    TilaViewModel& start() { return start(options()); }

    // A regular application with one window in front of every other window.
    platform::WindowRef addApp(platform::ProcessId pid, std::string id, std::string name,
                               platform::Rect frame = kSomewhere) {
        if (!sim.application(pid))
            sim.addApplication({.pid = pid, .applicationId = std::move(id), .name = std::move(name)});
        return sim.addWindow({.pid = pid, .title = "Document", .frame = frame});
    }
    platform::Rect frame(platform::WindowRef w) { return sim.window(w)->frame; }

    // Log lines oldest first, as "level category message".
    std::vector<std::string> logLines() const {
        auto entries = vm->logger().recentEntries(1000, kel::KelLogLevel::debug);
        std::vector<std::string> out;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            out.push_back(std::string(it->level.rawValue()) + " " + it->category + " " + it->message);
        return out;
    }
    bool logged(const std::string& line) const {
        for (const auto& l : logLines())
            if (l == line) return true;
        return false;
    }
    std::optional<Toast> lastToast() const {
        if (toasts.empty()) return std::nullopt;
        return toasts.back();
    }

    TempFolder tmp;
    platform::ManualMainLoop loop{1000};
    platform::sim::SimDesktop sim{loop};
    std::unique_ptr<kel::KelUserDefaults> defaults = kel::KelUserDefaults::inFolder(tmp / "kelvanor");
    kel::KelLocalizationStore localizations{{}, kel::KelLocalizationFolders{tmp / "l10n", {}, {}}};
    kel::KelBundle bundle{"1.0.4", "104", {}};
    std::unique_ptr<TilaViewModel> vm;
    std::vector<Toast> toasts;
};

} // namespace tilary::test
