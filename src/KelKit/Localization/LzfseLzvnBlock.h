#pragma once
// LZVN block payloads (the `bvxn` blocks of an LZFSE stream).

#include "KelKit/Localization/LzfseOutput.h"

#include <cstdint>
#include <span>
#include <string>

namespace kel {

// Decodes one LZVN payload into the block opened on out. Returns an empty string on success, else
// what is wrong with the payload.
std::string lzfseDecodeLzvnBlock(std::span<const std::uint8_t> payload, LzfseOutput& out);

} // namespace kel
