#include "KelKit/Localization/KelLzfseDecoder.h"

namespace kel {

KelLzfseDecodeResult kelLzfseDecode(std::span<const std::uint8_t> input, std::size_t maxOutputBytes) {
    (void)input;
    (void)maxOutputBytes;
    return {{}, "LZFSE decoding is not available"};
}

} // namespace kel
