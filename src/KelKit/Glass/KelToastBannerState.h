#pragma once
// What a toast banner shows: a message (UTF-8) with a success or an error mark. How long it stays
// is its owner's decision.

#include <string>

namespace kel {

struct KelToastBannerState {
    std::string message;
    bool isError = false;

    friend bool operator==(const KelToastBannerState&, const KelToastBannerState&) = default;
};

} // namespace kel
