// The studio window's own costs, in process on Qt's offscreen platform with the view model on the
// simulated desktop (50 windows): building and painting it the first time, showing it again after
// a close, the first visit of Live Windows and later switches to it (each reloads the view model's
// state) until painted, and a snap command while Live Windows shows. Medians of N rounds, then the
// process's resident memory with the studio open. STUDIO_MEASURE_REBUILD=1 builds a new window
// every round (first-open median).
//
//   QT_QPA_PLATFORM=offscreen StudioMeasure [--rounds N] [--windows N]
//
// The real application's figures on X (open from a second start, resident memory and idle CPU with
// the studio open) come from the commands in the closing note of the studio's issue.

#include "KelKit/KelBundle.h"
#include "KelKit/KelLanguage.h"
#include "KelKit/KelUserDefaults.h"
#include "KelKit/Localization/KelLocalizationStore.h"
#include "Platform/ManualMainLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Tilary/Qt/Studio/MainTilaView.h"
#include "Tilary/Studio/StudioRows.h"
#include "Tilary/TilaViewModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

long residentKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Lets the window system deliver everything pending, then paints the window once.
void paintNow(QWidget& w) {
    QApplication::processEvents();
    (void)w.grab();
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 20, windows = 50;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--windows") == 0)
            windows = std::max(0, std::atoi(argv[++i]));
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    char templ[] = "/tmp/studio-measure-XXXXXX";
    if (!::mkdtemp(templ)) return 1;
    const std::filesystem::path tmp = templ;
    platform::ManualMainLoop loop;
    platform::sim::SimDesktop sim(loop);
    sim.addStandardDisplay(1, "Built-in");
    sim.setOwnApplication(1, "org.kelvanor.tilary");
    sim.addApplication({.pid = 1, .applicationId = "org.kelvanor.tilary", .name = "Tilary"});
    for (int i = 0; i < windows; ++i) {
        const int pid = 100 + i / 2; // two windows per application
        if (!sim.application(pid))
            sim.addApplication({.pid = pid,
                                .applicationId = "org.example.app" + std::to_string(pid),
                                .name = "App " + std::to_string(pid)});
        sim.addWindow({.pid = pid,
                       .title = "Window " + std::to_string(i),
                       .frame = {20.0 + i * 7, 30.0 + i * 5, 600, 400}});
    }
    auto defaults = kel::KelUserDefaults::inFolder(tmp / "kelvanor");
    defaults->set(kel::KelLanguage::defaultsKey, "en");
    kel::KelLocalizationStore localizations{{}, kel::KelLocalizationFolders{tmp / "l10n", {}, {}}};
    kel::KelBundle bundle{"1.0.4", "104", {}};
    tilary::TilaViewModelOptions options;
    options.storeDirectory = tmp / "store";
    options.logDirectory = tmp / "logs";
    options.launchAtLogin =
        kel::KelLaunchAtLogin(tmp / "autostart" / "tilary.desktop", "/usr/bin/tilary", "Tilary");
    options.userDefaults = defaults.get();
    options.localizationStore = &localizations;
    options.bundle = &bundle;
    {
        tilary::TilaViewModel vm(sim.desktop(), options);
        const long baseKiB = residentKiB();

        std::vector<double> first, reopen, firstVisit, tabSwitch, command;
        std::unique_ptr<tilary::qt::MainTilaView> view;
        for (int r = 0; r < rounds; ++r) {
            vm.setSelectedTab(tilary::TilaTab::snapGrid);
            auto start = Clock::now();
            if (r == 0 || std::getenv("STUDIO_MEASURE_REBUILD")) {
                view = std::make_unique<tilary::qt::MainTilaView>(vm, bundle);
                view->show();
                paintNow(*view);
                first.push_back(msSince(start));
            }

            view->close();
            QApplication::processEvents();
            start = Clock::now();
            view->present();
            paintNow(*view);
            reopen.push_back(msSince(start));

            // Live Windows shows every window: the heaviest switch.
            for (const auto tab : {tilary::TilaTab::windows, tilary::TilaTab::snapGrid}) {
                auto* button = view->findChild<QAbstractButton*>(
                    QString("tab_") + QString::fromUtf8(tilary::TilaTab(tab).rawValue().data()));
                start = Clock::now();
                button->click();
                QApplication::processEvents();
                const double switched = msSince(start);
                paintNow(*view);
                if (std::getenv("STUDIO_MEASURE_SPLIT"))
                    std::printf("switch %.2f ms, total %.2f ms\n", switched, msSince(start));
                if (tab == tilary::TilaTab::windows)
                    (r == 0 ? firstVisit : tabSwitch).push_back(msSince(start));
            }
            // A command while Live Windows shows: the state reloads and the rows follow.
            view->findChild<QAbstractButton*>("tab_windows")->click();
            paintNow(*view);
            start = Clock::now();
            vm.snapWindowPID(100 + r % 25,
                             r % 2 ? tilary::WindowSnapPreset::leftHalf : tilary::WindowSnapPreset::rightHalf,
                             std::nullopt);
            loop.advance(0.5);
            paintNow(*view);
            command.push_back(msSince(start));
            view->findChild<QAbstractButton*>("tab_snapGrid")->click();
            paintNow(*view);
            if (r + 1 == rounds) {
                std::printf("windows listed: %zu\n", vm.windows().size());
                std::printf("resident memory with the studio open: %.1f MiB (%.1f MiB before the studio)\n",
                            residentKiB() / 1024.0, baseKiB / 1024.0);
            }
        }
        std::printf("first open to first paint: median %.2f ms (%zu windows built)\n", median(first),
                    first.size());
        std::printf("reopen after close to first paint: median %.2f ms\n", median(reopen));
        std::printf("first visit of Live Windows (builds %d rows) until painted: %.2f ms\n", windows,
                    median(firstVisit));
        std::printf(
            "tab switch to Live Windows with reloadState(), %d windows, until painted: median %.2f ms\n",
            windows, median(tabSwitch));
        std::printf(
            "a snap while Live Windows shows %d windows, reload and rows until painted: median %.2f ms\n",
            windows, median(command));
    }
    std::filesystem::remove_all(tmp);
    return 0;
}
