// Any input must either decode within the cap or fail with a reason and no bytes; a stream that
// decodes must decode again to the same bytes under a cap of exactly its size, and fail one byte below.

#include "KelKit/Localization/KelLzfseDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small enough to keep runs fast; claims beyond it still go through the cap check.
    constexpr std::size_t cap = std::size_t(1) << 20;
    const std::span<const std::uint8_t> input(data, size);
    const kel::KelLzfseDecodeResult result = kel::kelLzfseDecode(input, cap);
    if (!result.ok()) {
        if (!result.bytes.empty() || result.error.empty()) std::abort();
        return 0;
    }
    if (result.bytes.size() > cap) std::abort();
    if (kel::kelLzfseDecode(input, result.bytes.size()).bytes != result.bytes) std::abort();
    if (!result.bytes.empty() && kel::kelLzfseDecode(input, result.bytes.size() - 1).ok()) std::abort();
    return 0;
}
