#pragma once
// The window switcher: a searchable panel listing the other applications' windows on every
// display, front to back. Typing filters, Up and Down move the selection (wrapping at both ends),
// Return brings the selected window to the front; each row offers one-click actions (halves,
// maximize, next display, swap with the front window, park, close). The actions are callbacks the
// view model installs. Main loop only.

#include "KelKit/KelLanguage.h"
#include "KelKit/KelPanelKey.h"
#include "Platform/CallbackList.h"
#include "Platform/Desktop.h"
#include "Platform/Lifetime.h"
#include "Platform/Subscription.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/ManagedWindowInfo.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilary {

struct WindowSwitcherUIState {
    bool visible = false;
    std::string query;
    std::vector<ManagedWindowInfo> windows;
    std::vector<DisplayGeometry> displays;
    int selectedIndex = 0;
    // Shows only this application's windows (an application's "show all windows"); the query
    // filters within them.
    std::optional<platform::ProcessId> applicationFilter;
    // Each listed application's icon: a theme icon name or a file path, by process id.
    std::map<platform::ProcessId, std::string> appIcons;
    // The icons the applications' windows publish, for those whose named icon is missing.
    std::map<platform::ProcessId, platform::IconImage> appIconImages;
    kel::KelLanguage language = kel::KelLanguage::en;
    // Where the panel goes (root coordinates): centred on the visible frame of the display under
    // the pointer (else the first), 30 above the middle.
    platform::Rect frame;

    // The windows matching the application filter and the query (trimmed, lower-cased, found in
    // the lower-cased name, title or bundle id), in list order.
    std::vector<ManagedWindowInfo> filteredWindows() const;
    // The entry at selectedIndex clamped into the filtered list; nothing when it is empty.
    std::optional<ManagedWindowInfo> selectedWindow() const;

    friend bool operator==(const WindowSwitcherUIState&, const WindowSwitcherUIState&) = default;
};

// Where things sit in the panel (logical pixels from its top-left corner), fixed so that a row's
// buttons are found at the same place whatever the fonts.
struct WindowSwitcherMetrics {
    static constexpr double headerHeight = 56;
    static constexpr double listPadding = 12;
    static constexpr double rowHeight = 52;
    static constexpr double rowSpacing = 6;
    static constexpr double rowPaddingH = 10;
    static constexpr double buttonSide = 26;
    static constexpr double buttonSpacing = 6;

    // Centre of the n-th action button (0: "Left Half") of row i among `buttonCount` buttons, in a
    // panel of `width` scrolled to the top.
    static constexpr double buttonCentreX(double width, int n, int buttonCount) {
        const double right = width - listPadding - rowPaddingH;
        const double first = right - buttonCount * buttonSide - (buttonCount - 1) * buttonSpacing;
        return first + n * (buttonSide + buttonSpacing) + buttonSide / 2;
    }
    static constexpr double rowCentreY(int i) {
        return headerHeight + listPadding + i * (rowHeight + rowSpacing) + rowHeight / 2;
    }
};

class WindowSwitcherController {
public:
    using LanguageProvider = std::function<kel::KelLanguage()>;
    using ChangeHandler = std::function<void(const WindowSwitcherUIState&)>;
    using WindowAction = std::function<void(const ManagedWindowInfo&)>;

    static constexpr double hudWidth = 680;
    static constexpr double hudHeight = 460;
    static constexpr double closeRefreshDelay = 0.12;
    static constexpr int iconSide = 24;

    // The desktop and the service must outlive the controller.
    WindowSwitcherController(const platform::Desktop& desktop, AccessibilityWindowService& windowService,
                             LanguageProvider languageProvider);
    ~WindowSwitcherController();
    WindowSwitcherController(const WindowSwitcherController&) = delete;
    WindowSwitcherController& operator=(const WindowSwitcherController&) = delete;

    // Reloads windows and displays, clears the query and selection and opens.
    void show();
    // The same, starting with a query or restricted to one application's windows.
    void show(std::string initialQuery, std::optional<platform::ProcessId> applicationFilter);
    void hide();
    bool isVisible() const { return state_.visible; }

    // The search text changed: sets the query and selects the first row.
    void setQuery(std::string query);
    // Up, Down, Escape and Return; true when the key was used (Return only when a window was
    // selected and a focus callback is set: otherwise it goes on).
    bool handleKey(kel::KelPanelKey key);
    // The pointer entered row i of the filtered list.
    void hoverRow(int index);

    // Row actions: all but close hide the panel first.
    void focus(const ManagedWindowInfo& window);
    void snap(const ManagedWindowInfo& window, WindowSnapPreset preset, std::optional<int> displayIndex);
    void swapWithFrontmost(const ManagedWindowInfo& window);
    void stash(const ManagedWindowInfo& window);
    // Keeps the panel open and reloads the windows (query and selection kept) a moment later.
    void close(const ManagedWindowInfo& window);

    WindowAction onFocusWindow;
    std::function<void(const ManagedWindowInfo&, WindowSnapPreset, std::optional<int>)> onSnapWindow;
    WindowAction onSwapWithFrontmost;
    WindowAction onStashWindow;
    WindowAction onCloseWindow;

    const WindowSwitcherUIState& state() const { return state_; }
    platform::Subscription onChange(ChangeHandler handler) { return changed_.add(std::move(handler)); }

    // The panel's frame for these displays and this pointer.
    static platform::Rect hudFrame(const std::vector<DisplayGeometry>& displays, platform::Point pointerAX);
    // The matching rule on its own: `query` already trimmed and lower-cased.
    static bool matches(const ManagedWindowInfo& window, std::string_view loweredQuery);
    // White space and line breaks off both ends, ASCII letters lower-cased (other characters,
    // accented ones included, stay as they are).
    static std::string normalizedQuery(std::string_view query);

private:
    // An application's icons as read from one of its processes.
    struct ApplicationIcons {
        platform::ProcessId pid = 0;
        std::optional<std::string> name;
        std::optional<platform::IconImage> image;
    };

    void reloadWindows(WindowSwitcherUIState& next);
    void select(int index);
    void publish(WindowSwitcherUIState next);

    platform::Desktop desktop_;
    AccessibilityWindowService& windowService_;
    LanguageProvider languageProvider_;
    WindowSwitcherUIState state_;
    // By application id, kept while the process they were read from has listed windows: reading
    // them costs X round trips per application, at every opening. An application that quits and is
    // started again is read anew.
    std::map<std::string, ApplicationIcons> iconsByApplication_;
    platform::LoopHandle refresh_;
    platform::CallbackList<const WindowSwitcherUIState&> changed_;
    platform::Lifetime lifetime_;
};

} // namespace tilary
