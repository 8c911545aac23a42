#pragma once
// Status items are not drawn by this backend: on X11 they are tray icons, which belong to the
// application's toolkit (it talks XEmbed or StatusNotifierItem and draws the icon). This port
// therefore reports the status area as unavailable; the application supplies its own.

#include "Platform/StatusItemPort.h"

namespace platform::x11 {

class X11StatusItems final : public StatusItemPort {
public:
    std::optional<StatusItemId> createStatusItem(double) override { return std::nullopt; }
    void removeStatusItem(StatusItemId) override {}
    bool setLength(StatusItemId, double) override { return false; }
    bool setTitle(StatusItemId, const std::string&) override { return false; }
    bool setImage(StatusItemId, const std::string&, const std::string&) override { return false; }
    bool setToolTip(StatusItemId, const std::string&) override { return false; }
    bool setAppearsDisabled(StatusItemId, bool) override { return false; }
    bool setAction(StatusItemId, Action) override { return false; }
};

} // namespace platform::x11
