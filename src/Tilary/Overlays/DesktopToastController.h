#pragma once
// The view model's toast on the desktop, for when the studio window (which shows toasts itself) is
// not visible: otherwise a command that does nothing looks like a broken key. A small click-through
// banner at the bottom centre of the screen under the pointer. The view model decides what to show
// and for how long; this holds the state the view draws. Main loop only.

#include "KelKit/Glass/KelToastBannerState.h"
#include "Platform/CallbackList.h"
#include "Platform/Geometry.h"
#include "Platform/Subscription.h"

#include <functional>
#include <string>

namespace tilary {

struct DesktopToastUIState {
    bool visible = false;
    kel::KelToastBannerState banner;
    // The visible frame (root coordinates) of the screen the toast belongs on. The view measures the
    // banner with its font and places it with DesktopToastController::toastFrame().
    platform::Rect anchorRoot;

    friend bool operator==(const DesktopToastUIState&, const DesktopToastUIState&) = default;
};

class DesktopToastController {
public:
    using ChangeHandler = std::function<void(const DesktopToastUIState&)>;

    // Between the banner's bottom and the visible frame's bottom.
    static constexpr double bottomMargin = 48;
    // Kept free at either side when a long message is narrowed to the screen.
    static constexpr double sideMargin = 16;

    DesktopToastController() = default;
    DesktopToastController(const DesktopToastController&) = delete;
    DesktopToastController& operator=(const DesktopToastController&) = delete;

    // The banner's frame for its measured size: centred horizontally on the visible frame, its
    // bottom bottomMargin above the visible frame's bottom, no wider than the frame allows.
    static platform::Rect toastFrame(const platform::Rect& anchorRoot, platform::Size bannerSize);

    // Replaces whatever is shown.
    void show(std::string message, bool isError, const platform::Rect& anchorRoot);
    // Nothing happens when nothing is shown; the last message stays in the state for a fade-out.
    void hide();

    const DesktopToastUIState& state() const { return state_; }
    // Told after every real change of the state.
    platform::Subscription onChange(ChangeHandler handler) { return changed_.add(std::move(handler)); }

private:
    DesktopToastUIState state_;
    platform::CallbackList<const DesktopToastUIState&> changed_;
};

} // namespace tilary
