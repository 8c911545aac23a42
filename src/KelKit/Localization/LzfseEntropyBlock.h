#pragma once
// LZFSE blocks proper: literals and literal/match/distance triples coded with finite state entropy,
// behind either a plain header (`bvx1`) or a packed one (`bvx2`).

#include "KelKit/Localization/LzfseOutput.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kel {

enum class LzfseHeaderForm { plain, packed };

// Decodes the block that starts (at its magic) at the front of input. On success returns an empty
// string and sets blockBytes to the block's length in input; otherwise returns what is wrong.
std::string lzfseDecodeEntropyBlock(std::span<const std::uint8_t> input, LzfseHeaderForm form,
                                    LzfseOutput& out, std::size_t& blockBytes);

} // namespace kel
