#pragma once
// Handing things over to the rest of the desktop. The login item is not here: it is a file the
// kit writes (an XDG autostart entry), with nothing to ask the desktop.

#include <string_view>

namespace platform {

class SystemPort {
public:
    virtual ~SystemPort() = default;
    // Opens a URL in the user's default handler (browser, file manager). False when nothing
    // could be started for it.
    virtual bool openURL(std::string_view url) = 0;
    // Shows a file selected in the file browser, or its folder where that is not possible. False
    // when nothing could be started.
    virtual bool revealFile(std::string_view path) = 0;
};

} // namespace platform
