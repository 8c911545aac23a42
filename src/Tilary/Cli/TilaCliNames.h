#pragma once
// Names of presets, layouts, edges and settings as scripts type them: kebab case ("left-half",
// "master-stack", "inner-gap"), with the stored raw values ("leftHalf") accepted as well.

#include "Platform/RawEnum.h"

#include <optional>
#include <string>
#include <string_view>

namespace tilary {

// "leftTwoThirds" -> "left-two-thirds"; text without capitals comes back unchanged.
std::string kebabCase(std::string_view camel);

// The case whose raw value or its kebab form is `text` exactly; nothing otherwise.
template <platform::RawEnumType E> std::optional<E> enumNamed(std::string_view text) {
    for (const E value : E::allCases())
        if (value.rawValue() == text || kebabCase(value.rawValue()) == text) return value;
    return std::nullopt;
}

// The kebab forms of every case, comma separated, for messages that list what is accepted.
template <platform::RawEnumType E> std::string kebabNames() {
    std::string names;
    for (const E value : E::allCases()) {
        if (!names.empty()) names += ", ";
        names += kebabCase(value.rawValue());
    }
    return names;
}

} // namespace tilary
