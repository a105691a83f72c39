// Fixed-point text of a real by the console's rule: from the magnitude's first
// 12 significant digits (cut off) keep those up to the last decimal shown, at
// most 11; round half up on the next digit; later places 0; blanks on the left
// up to the width.
#pragma once

#include <cstddef>

namespace console {

inline constexpr int kMaxRealWidth = 255;
inline constexpr int kMaxRealDecimals = 64;
inline constexpr size_t kRealTextCapacity = 700;

// Writes the text to out, which holds kRealTextCapacity characters (no
// terminator), and returns its length. Width is
// clamped to 0..255, decimals to 0..64.
size_t FormatReal(double value, int width, int decimals, char* out);

}  // namespace console
