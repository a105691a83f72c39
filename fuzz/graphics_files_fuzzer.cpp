// The driver and font file parsers on arbitrary bytes: no crash, and what
// parses encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/graphics/graphics_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    if (auto font = graphics::ParseFontFile(bytes)) {
        auto again = graphics::EncodeFontFile(*font);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    }
    if (auto driver = graphics::ParseDriverFile(bytes)) {
        auto again = graphics::EncodeDriverFile(*driver);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    }
    return 0;
}
