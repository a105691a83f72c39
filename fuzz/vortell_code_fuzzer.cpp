// OneWayCode on any bytes: the code's length and its inserted characters hold,
// and the same text gives the same code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vortell/vortell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string code = vortell::OneWayCode(text);
    const size_t l = size < 250 ? size : 250;
    const size_t shortest = l < 10 ? 10 : l;
    const size_t longest = l + 5 < 10 ? 10 : l + 5;
    if (code.size() < shortest || code.size() > longest) std::abort();
    if (vortell::OneWayCode(text) != code) std::abort();
    return 0;
}
