/*
 * Turns camel case into kebab case by lowering each ASCII capital and putting a hyphen before it,
 * except at the very start.
 */
#include "Tilary/Cli/TilaCliNames.h"

namespace tilary {

std::string kebabCase(std::string_view camel) {
    std::string out;
    out.reserve(camel.size() + 4);
    for (const char c : camel) {
        if (c >= 'A' && c <= 'Z') {
            if (!out.empty()) out += '-';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace tilary
