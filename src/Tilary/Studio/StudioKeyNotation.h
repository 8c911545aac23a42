#pragma once
// Shortcut hints in the studio's texts are written with the other platform's modifier symbols;
// this turns them into the key names users of this desktop read ("Ctrl+Alt+Z", "Super+Alt+Space").

#include <string>
#include <string_view>

namespace tilary {

class StudioKeyNotation {
public:
    // Every run of modifier symbols (and the key that follows it) in `text` in this desktop's
    // notation; the rest of the text is kept as it is.
    static std::string shown(std::string_view text);
};

} // namespace tilary
