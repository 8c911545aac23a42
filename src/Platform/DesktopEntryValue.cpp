/*
 * Decodes desktop-entry escapes in one pass, copying each character and replacing each known
 * backslash pair by the character it encodes.
 */
#include "Platform/DesktopEntryValue.h"

namespace platform {

std::string unescapeDesktopEntryValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as written.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Steps over the escaped character, so the loop continues after the pair; "a\sb" becomes
        // "a b".
        const char next = value[++i];
        switch (next) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += next;
        }
    }
    return out;
}

} // namespace platform
