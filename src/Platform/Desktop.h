#pragma once
// Every port a service may use, handed over as one value. The ports outlive every service that
// holds a Desktop.

#include "Platform/AccessibilityPort.h"
#include "Platform/HotKeyPort.h"
#include "Platform/InputPort.h"
#include "Platform/MainLoop.h"
#include "Platform/ScreenPort.h"
#include "Platform/StatusItemPort.h"
#include "Platform/SystemPort.h"
#include "Platform/WindowListPort.h"
#include "Platform/WorkspacePort.h"

namespace platform {

struct Desktop {
    MainLoop& loop;
    AccessibilityPort& accessibility;
    WindowListPort& windowList;
    ScreenPort& screens;
    WorkspacePort& workspace;
    InputPort& input;
    HotKeyPort& hotKeys;
    StatusItemPort& statusItems;
    SystemPort& system;
};

} // namespace platform
