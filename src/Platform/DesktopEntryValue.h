#pragma once
// Desktop-entry files (application entries, autostart entries) are read by the backend and written
// by the kit; both decode string values the same way.

#include <string>
#include <string_view>

namespace platform {

// Decodes the escapes of a desktop-entry string value (\s \n \t \r \\). Any other backslash pair is
// kept as written, because the Exec key's quoting rules give those their meaning afterwards.
std::string unescapeDesktopEntryValue(std::string_view value);

} // namespace platform
