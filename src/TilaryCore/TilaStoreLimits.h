#pragma once
// The ranges the store's numbers are used in. The file may hold anything JSON can (a padding of
// 1e308 or -5000, a display index of 1e12); every such value is brought into its range when it
// is loaded, and the settings again whenever they are changed, so no caller ever computes a frame
// from one. Each value changed is described in one line for the log.

#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/TilaStoreSnapshot.h"

#include <string>
#include <vector>

namespace tilary::TilaStoreLimits {

// Outer padding and inner gap, in points.
inline constexpr double minSpacing = 0;
inline constexpr double maxSpacing = 64;
// Every index outside the display list means the same (the first display for a workspace rule,
// the window's own display for an automatic rule), so nothing beyond one step outside is kept.
inline constexpr int minDisplayIndex = -1;
inline constexpr int maxDisplayIndex = 255;

// Everything loaded from the file: padding and gap; each workspace rule's fractions into the
// ranges a rule's frame is computed with (offsets 0 … 1, sizes 0.1 … 1) and its display index;
// each automatic rule's display index. A value that is not a number takes the field's default.
std::vector<std::string> clampLoaded(TilaStoreSnapshot& snapshot);

// A settings change: padding and gap clamped; one that is not a number keeps `previous`'s value.
std::vector<std::string> clampChanged(TilaSettings& settings, const TilaSettings& previous);

} // namespace tilary::TilaStoreLimits
