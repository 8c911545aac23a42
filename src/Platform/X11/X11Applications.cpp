/*
 * Turns a window's instance and class into an application identity, from the matching desktop
 * entry when the index finds one, else from the class, or the instance when the class is empty.
 */
#include "Platform/X11/X11Applications.h"

namespace platform::x11 {

X11Applications::X11Applications(std::vector<std::string> folders) : entries_(std::move(folders)) {}

AppIdentity X11Applications::identity(const std::string& instance, const std::string& wmClass) const {
    if (const auto* e = entries_.forWindowClass(instance, wmClass)) return identityOf(*e, wmClass);
    AppIdentity out;
    const std::string& cls = wmClass.empty() ? instance : wmClass;
    if (!cls.empty()) {
        out.id = cls;
        out.name = cls;
    }
    return out;
}

AppIdentity X11Applications::identityOf(const DesktopEntry& e, const std::string& wmClass) {
    AppIdentity out;
    out.id = e.id;
    // Name falls back to the window class, then to the entry id.
    out.name = e.name.empty() ? (wmClass.empty() ? e.id : wmClass) : e.name;
    out.location = e.path;
    if (!e.icon.empty()) out.icon = e.icon;
    return out;
}

} // namespace platform::x11
