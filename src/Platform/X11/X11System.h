#pragma once
// Handing URLs and files to the desktop through xdg-open, started without a shell. A file is
// revealed by opening its folder: there is no portable way to select it in a file manager.

#include "Platform/SystemPort.h"
#include "Platform/X11/ProcessLauncher.h"

namespace platform::x11 {

class X11System final : public SystemPort {
public:
    explicit X11System(ProcessLauncher& launcher) : launcher_(launcher) {}

    bool openURL(std::string_view url) override;
    bool revealFile(std::string_view path) override;

private:
    ProcessLauncher& launcher_;
};

} // namespace platform::x11
