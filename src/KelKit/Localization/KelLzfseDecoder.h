#pragma once
// Decoder for LZFSE streams (the compressed form of translation catalogs).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kel {

struct KelLzfseDecodeResult {
    std::vector<std::uint8_t> bytes; // the decompressed stream; empty on failure
    std::string error;               // empty on success, else a short English description
    bool ok() const { return error.empty(); }
};

inline constexpr std::size_t kelLzfseDefaultMaxOutput = 64u * 1024u * 1024u;

// Decodes a whole stream (blocks up to the end marker; bytes after the marker are ignored). Never
// reads or writes out of bounds; a stream that would produce more than maxOutputBytes fails instead of
// growing without bound. Errors name the byte offset of the block at fault.
KelLzfseDecodeResult kelLzfseDecode(std::span<const std::uint8_t> input,
                                    std::size_t maxOutputBytes = kelLzfseDefaultMaxOutput);

} // namespace kel
