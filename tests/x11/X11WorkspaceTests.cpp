// Applications as processes with windows, identified through desktop entries in a temporary XDG
// folder; activation, hiding, virtual desktops and launching.

#include "X11TestSupport.h"

#include <csignal>
#include <filesystem>
#include <fstream>

using platform::AccessibilityNotification;
using platform::ActivationPolicy;
using platform::ProcessId;
using platform::WorkspaceEvent;
using platform::WorkspaceNotification;
using namespace tilary::xtest;
namespace fs = std::filesystem;

namespace {

class X11Workspace : public SessionTest<1> {
protected:
    void SetUp() override {
        SessionTest<1>::SetUp();
        // mkdtemp replaces the trailing XXXXXX in place and returns null on failure, which the
        // assertion turns into a stopped SetUp. The template must therefore be a writable array,
        // not a string literal.
        char tmpl[] = "/tmp/tilary-x11-apps.XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        root = tmpl;
        // Entries go into an applications subfolder of root. This lets the launch tests place
        // files beside it under root that lie outside the configured folder.
        folder = root + "/applications";
        fs::create_directories(folder);
        platform::x11::X11DesktopOptions options;
        // The backend is given only this temporary folder, so the entries the tests check are the
        // ones written through entry().
        options.applicationFolders = {folder};
        options.launchTimeout = 3;
        backend = std::make_unique<Backend>(options);
        // If the X connection failed, the test stops here instead of failing in every later step.
        ASSERT_TRUE(backend->x11->isConnected());
    }
    void TearDown() override {
        // The backend is destroyed before its folder is removed. The error_code overload of
        // remove_all keeps a failed cleanup from throwing out of TearDown.
        backend.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Writes <folder>/<id>.desktop with the group header and Type=Application already in place, so
    // body holds only the remaining keys. Opening the stream truncates any earlier file of that
    // name, and the returned path is used for the location checks.
    std::string entry(const std::string& id, const std::string& body) {
        std::string path = folder + "/" + id + ".desktop";
        std::ofstream(path) << "[Desktop Entry]\nType=Application\n" << body;
        return path;
    }
    // Starts a test client and returns it only once the backend reports its window as managed. A
    // client that fails to start, or whose window is never managed, yields nullptr, which callers
    // assert against.
    std::unique_ptr<TestWindow> open(std::vector<std::string> args) {
        auto w = startTestClient(args);
        if (w && !backend->waitManaged(*w)) return nullptr;
        return w;
    }
    std::string root, folder;
    std::unique_ptr<Backend> backend;
};

TEST_F(X11Workspace, ApplicationsAreProcessesWithWindowsNamedByTheirDesktopEntry) {
    std::string probePath = entry("tilary-probe", "Name=Probe Application\nExec=true\nIcon=probe-icon\n"
                                                  "StartupWMClass=TilaryProbe\n");
    entry("lowerclass", "Name=Lower\nExec=true\n");
    // "probe" matches its entry through StartupWMClass, and "other" has no entry at all. "lower"
    // has no StartupWMClass match but matches lowerclass.desktop by file name, since file names
    // compare without case.
    auto probe = open({"--class", "probe,TilaryProbe"});
    auto other = open({"--class", "other,OtherThing"});
    auto lower = open({"--class", "lower,LowerClass"});
    // A dock window and a window that skips the taskbar are the two cases expected to make their
    // process an accessory rather than a regular application.
    auto panel = open({"--type", "dock", "--class", "panel,Panel", "--size", "2560x30", "--pos", "0,0"});
    auto tool = open({"--skip-taskbar", "--class", "tool,Tool"});
    ASSERT_TRUE(probe && other && lower && panel && tool);
    auto& ws = backend->x11->desktop().workspace;

    // Everything reported for the probe comes from its entry: the id is the file name without
    // .desktop, the location is the file's canonical path, and name and icon come from Name and
    // Icon.
    auto p = ws.runningApplication(probe->pid());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->applicationId, "tilary-probe");
    EXPECT_EQ(p->localizedName, "Probe Application");
    EXPECT_EQ(p->bundleLocation, fs::canonical(probePath).string());
    EXPECT_EQ(p->iconName, "probe-icon");
    EXPECT_EQ(p->activationPolicy, ActivationPolicy::regular);
    EXPECT_FALSE(p->isHidden);
    EXPECT_EQ(ws.runningApplication(other->pid())->applicationId, "OtherThing")
        << "no entry: the window class";
    EXPECT_EQ(ws.runningApplication(lower->pid())->applicationId, "lowerclass") << "an entry by file name";
    EXPECT_EQ(ws.runningApplication(panel->pid())->activationPolicy, ActivationPolicy::accessory);
    EXPECT_EQ(ws.runningApplication(tool->pid())->activationPolicy, ActivationPolicy::accessory);
    // A pid with no windows known to the backend gives no application.
    EXPECT_EQ(ws.runningApplication(999999), std::nullopt);

    auto all = ws.runningApplications();
    std::vector<ProcessId> pids;
    for (const auto& a : all)
        pids.push_back(a.pid);
    std::vector<ProcessId> expected{probe->pid(), other->pid(), lower->pid(), panel->pid(), tool->pid()};
    // Processes whose windows were not opened by this test may come first, so the comparison
    // starts at the probe and covers the five windows opened above, in the order they were opened.
    auto first = std::find(pids.begin(), pids.end(), probe->pid());
    ASSERT_NE(first, pids.end());
    EXPECT_EQ(std::vector<ProcessId>(first, first + 5), expected) << "in the order their windows appeared";

    // Lookups accept the id with or without the .desktop suffix, and the written path maps back to
    // the id. The location returned is the canonical form of the path.
    EXPECT_EQ(ws.applicationLocation("tilary-probe"), fs::canonical(probePath).string());
    EXPECT_EQ(ws.applicationLocation("tilary-probe.desktop"), fs::canonical(probePath).string());
    EXPECT_EQ(ws.applicationIdAtLocation(probePath), "tilary-probe");
    EXPECT_EQ(ws.applicationLocation("missing"), std::nullopt);
    // ownProcessId is this test process itself, not any of its clients.
    EXPECT_EQ(ws.ownProcessId(), getpid());
}

TEST_F(X11Workspace, ActivationMovesTheFrontAndIsReported) {
    auto a = open({"--title", "A"});
    auto b = open({"--title", "B"});
    ASSERT_TRUE(a && b);
    auto d = backend->desktop();
    std::vector<std::pair<WorkspaceEvent, ProcessId>> notes;
    // One observer per event records the event with its application's pid, or 0 when the
    // notification carries no application.
    for (auto event : {WorkspaceEvent::didActivateApplication, WorkspaceEvent::didDeactivateApplication})
        d.workspace.addObserver(event, [&](const WorkspaceNotification& n) {
            notes.emplace_back(n.event, n.application ? n.application->pid : 0);
        });
    std::vector<AccessibilityNotification> axA;
    // Accessibility notifications for A are collected separately, to check that losing the front
    // is also reported there as applicationDeactivated.
    ASSERT_TRUE(d.accessibility.observeApplication(a->pid(), AccessibilityNotification::allCases(),
                                                   [&](AccessibilityNotification n) { axA.push_back(n); }));

    ASSERT_TRUE(d.workspace.activateApplication(a->pid()));
    // The activation call only requests the switch, so the test waits until A is frontmost before
    // checking that A's focused window is the one it opened.
    ASSERT_TRUE(backend->waitFor([&] { return d.workspace.frontmostApplication()->pid == a->pid(); }));
    EXPECT_EQ(d.accessibility.focusedWindow(a->pid())->id, a->window);
    // Reports read the active window when they are dispatched, so a switch the backend never saw is
    // folded into the next one: let it see A in front first.
    backend->settle();
    ASSERT_TRUE(d.workspace.activateApplication(b->pid()));
    auto activatedB = std::make_pair(WorkspaceEvent::didActivateApplication, ProcessId(b->pid()));
    // Waiting until B's activation is the last report ensures the reports of the switch have
    // arrived before they are searched.
    ASSERT_TRUE(backend->waitFor([&] { return !notes.empty() && notes.back() == activatedB; }));
    // A lost the front after it last had it (the window manager may pass through "no active
    // window" in between, so the two reports need not be adjacent).
    auto lastIndex = [&](std::pair<WorkspaceEvent, ProcessId> note) {
        // lastIndex gives the forward index of the last matching note, or -1 if none matches. For
        // example, with four notes and a match at notes[2], the reverse iterator is rbegin()+1,
        // rend() minus it is 3, and 3 - 1 = 2.
        auto it = std::find(notes.rbegin(), notes.rend(), note);
        return it == notes.rend() ? -1L : static_cast<long>(notes.rend() - it) - 1;
    };
    long deactivatedA = lastIndex({WorkspaceEvent::didDeactivateApplication, a->pid()});
    // If A has no activation report the right side is -1, so the next line separately requires
    // that A's deactivation was reported at all.
    EXPECT_GT(deactivatedA, lastIndex({WorkspaceEvent::didActivateApplication, a->pid()}));
    EXPECT_GE(deactivatedA, 0);
    EXPECT_GE(std::count(axA.begin(), axA.end(), AccessibilityNotification::applicationDeactivated), 1);
    // Activating a pid that has no application returns false at once.
    EXPECT_FALSE(d.workspace.activateApplication(999999));
}

TEST_F(X11Workspace, HidingIconifiesEveryWindowAndUnhidingBringsThemBack) {
    auto a = open({"--title", "hide me"});
    ASSERT_TRUE(a);
    auto d = backend->desktop();
    int hidden = 0;
    std::vector<AccessibilityNotification> ax;
    // Only hide reports for A's pid are counted, so reports about other applications cannot
    // satisfy the wait.
    d.workspace.addObserver(WorkspaceEvent::didHideApplication, [&](const WorkspaceNotification& n) {
        if (n.application && n.application->pid == a->pid()) ++hidden;
    });
    ASSERT_TRUE(d.accessibility.observeApplication(a->pid(), AccessibilityNotification::allCases(),
                                                   [&](AccessibilityNotification n) { ax.push_back(n); }));
    ASSERT_TRUE(d.workspace.hideApplication(a->pid()));
    ASSERT_TRUE(backend->waitFor([&] { return hidden == 1; }));
    EXPECT_TRUE(d.workspace.runningApplication(a->pid())->isHidden);
    EXPECT_EQ(std::count(ax.begin(), ax.end(), AccessibilityNotification::applicationHidden), 1);
    // Hiding A, which has one window, is expected to give exactly one applicationHidden and one
    // windowMiniaturized, with no duplicates.
    EXPECT_EQ(std::count(ax.begin(), ax.end(), AccessibilityNotification::windowMiniaturized), 1);

    ASSERT_TRUE(d.workspace.unhideApplication(a->pid()));
    ASSERT_TRUE(backend->waitFor([&] { return !d.workspace.runningApplication(a->pid())->isHidden; }));
    // The deminiaturize notification may arrive after isHidden has already cleared, so it gets its
    // own wait.
    EXPECT_TRUE(backend->waitFor([&] {
        return std::count(ax.begin(), ax.end(), AccessibilityNotification::windowDeminiaturized) == 1;
    }));
}

TEST_F(X11Workspace, ChangingTheVirtualDesktopIsReportedAndHidesTheOtherDesktopsWindows) {
    auto a = open({"--title", "on desktop one"});
    ASSERT_TRUE(a);
    auto d = backend->desktop();
    int changes = 0;
    // Every activeSpaceDidChange report is counted, whatever caused it.
    d.workspace.addObserver(WorkspaceEvent::activeSpaceDidChange, [&](const auto&) { ++changes; });
    // wmctrl first makes two desktops and then switches to the second (index 1). waitForExit makes
    // each command finish before the next one runs.
    ChildProcess({"wmctrl", "-n", "2"}).waitForExit();
    ChildProcess({"wmctrl", "-s", "1"}).waitForExit();
    // Changing the number of desktops may be reported too; what counts is a report for the switch.
    ASSERT_TRUE(backend->waitFor([&] {
        // The switch counts as done only when a change was reported and A's window, left on the
        // first desktop, has gone from the on-screen list.
        auto current = d.windowList.onScreenWindows();
        return changes >= 1 && current && std::none_of(current->begin(), current->end(), [&](const auto& e) {
                   return e.number == a->window;
               });
    }));
    // The count so far is kept, so the switch back must add at least one report of its own.
    const int afterSwitch = changes;
    auto list = d.windowList.onScreenWindows();
    ASSERT_TRUE(list);
    EXPECT_TRUE(
        std::none_of(list->begin(), list->end(), [&](const auto& e) { return e.number == a->window; }));
    ChildProcess({"wmctrl", "-s", "0"}).waitForExit();
    ASSERT_TRUE(backend->waitFor([&] { return changes > afterSwitch; }));
    // Going back to the first desktop and down to one desktop returns the session to its starting
    // state; this last step is not awaited.
    ChildProcess({"wmctrl", "-n", "1"}).waitForExit();
}

TEST_F(X11Workspace, LaunchingRunsTheEntrysCommandWithoutAShell) {
    // Quoting and a field code, as a desktop entry writes them; no shell ever sees this line.
    entry("tilary-launched",
          "Name=Launched\nExec=\"" + testClientPath() +
              "\" --title \"Launched \\\\\"client\\\\\" $HOME\" --class launched,TilaryLaunched %U\n");
    auto d = backend->desktop();
    // The outer optional records that the completion ran. The inner one holds the pid it reported,
    // or nullopt for a failed launch.
    std::optional<std::optional<ProcessId>> result;
    ASSERT_TRUE(d.workspace.launchApplication("tilary-launched",
                                              [&](std::optional<ProcessId> pid) { result = pid; }));
    // launchApplication returns at once and reports later through the callback, so the test waits
    // for the callback to run.
    ASSERT_TRUE(backend->waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    ProcessId pid = **result;
    auto app = d.workspace.runningApplication(pid);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->applicationId, "tilary-launched");
    auto window = d.accessibility.focusedWindow(pid);
    ASSERT_TRUE(window);
    EXPECT_EQ(d.accessibility.readTitle(*window), "Launched \"client\" $HOME");

    EXPECT_TRUE(d.workspace.forceTerminateApplication(pid));
    // After a forced termination the application is expected to leave the running list.
    EXPECT_TRUE(backend->waitFor([&] { return !d.workspace.runningApplication(pid); }));
}

TEST_F(X11Workspace, ALauncherThatHandsOverCompletesWithTheApplicationsWindow) {
    // The command exits at once; the application's window comes from another process.
    entry("tilary-handover",
          "Name=Handover\nExec=sh -c \"'" + testClientPath() +
              "' --class handover,TilaryHandover >/dev/null &\"\nStartupWMClass=TilaryHandover\n");
    // The sh -c command backgrounds the client and exits at once, so its own pid never owns a
    // window. The client's class matches the entry's StartupWMClass, and the completion must
    // report a process whose application has this entry's id.
    auto d = backend->desktop();
    std::optional<std::optional<ProcessId>> result;
    ASSERT_TRUE(d.workspace.launchApplication("tilary-handover",
                                              [&](std::optional<ProcessId> pid) { result = pid; }));
    ASSERT_TRUE(backend->waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    EXPECT_EQ(d.workspace.runningApplication(**result)->applicationId, "tilary-handover");
    // terminateApplication is expected to succeed for the handed-over process, after which its
    // application must leave the running list.
    EXPECT_TRUE(d.workspace.terminateApplication(**result)) << "closes its windows";
    EXPECT_TRUE(backend->waitFor([&] { return !d.workspace.runningApplication(**result); }));
}

TEST_F(X11Workspace, LaunchRefusalsAndFailures) {
    auto d = backend->desktop();
    int calls = 0;
    // Refused launches return false at once and must never call this counter; accepted launches
    // that fail still call back, with nullopt.
    auto count = [&](std::optional<ProcessId>) { ++calls; };
    fs::create_directories(root + "/elsewhere");
    std::ofstream(root + "/elsewhere/outside.desktop") << "[Desktop Entry]\nType=Application\nExec=true\n";
    // outside.desktop is a link inside the folder to a file under root that lies outside the
    // applications folder.
    fs::create_symlink(root + "/elsewhere/outside.desktop", folder + "/outside.desktop");
    fs::create_directories(folder + "/sub");
    // This file can be reached only by the id sub-nested, never by the path sub/nested.
    std::ofstream(folder + "/sub/nested.desktop") << "[Desktop Entry]\nType=Application\nExec=true\n";
    // An entry with Hidden=true is treated as absent, so launching it is refused.
    entry("hidden-entry", "Exec=true\nHidden=true\n");

    EXPECT_FALSE(d.workspace.launchApplication("missing", count));
    EXPECT_FALSE(d.workspace.launchApplication("../applications/missing", count)) << "a path, not an id";
    EXPECT_FALSE(d.workspace.launchApplication("sub/nested", count)) << "a path, not an id";
    EXPECT_FALSE(d.workspace.launchApplication("outside", count))
        << "resolves outside the application folders";
    EXPECT_FALSE(d.workspace.launchApplication("hidden-entry", count));
    // Programs with a slash that are not absolute are refused, whether they would resolve against
    // the test's working folder or against the entry's Path key.
    entry("tilary-relative", "Exec=./true --flag\n");
    entry("tilary-relative-folder", "Exec=bin/true\nPath=/usr\n");
    EXPECT_FALSE(d.workspace.launchApplication("tilary-relative", count)) << "never from our working folder";
    EXPECT_FALSE(d.workspace.launchApplication("tilary-relative-folder", count))
        << "nor from the entry's Path";
    EXPECT_TRUE(d.workspace.applicationLocation("sub-nested")) << "subfolders make ids with a dash";

    std::vector<std::optional<ProcessId>> results;
    // The three entries below pass the checks made at call time but fail later: a program that
    // does not exist, one that exits at once, and an Exec line with an unterminated quote.
    entry("tilary-nothing", "Exec=/nonexistent/program --flag\n");
    entry("tilary-fails", "Exec=false\n");
    entry("tilary-unquoted", "Exec=\"open quote\n");
    for (const char* id : {"tilary-nothing", "tilary-fails", "tilary-unquoted"})
        ASSERT_TRUE(d.workspace.launchApplication(id, [&](std::optional<ProcessId> pid) {
            results.push_back(pid);
        })) << id;
    // All three completions are awaited, and each must report nullopt.
    ASSERT_TRUE(backend->waitFor([&] { return results.size() == 3; }));
    for (const auto& r : results)
        EXPECT_EQ(r, std::nullopt);
    // settle lets pending work run, so a late callback for a refused launch would still be
    // counted.
    backend->settle();
    EXPECT_EQ(calls, 0) << "refused launches never complete";
}

} // namespace
