// The base-10^9 arithmetic behind the stand-in's mpn_get_str, open to its test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace web_gmp {

// {r, na + nb} = {a, na} * {b, nb}, numbers in groups of nine decimal digits
// (each below 10^9, least significant first); na, nb >= 1, r apart from both.
void MultiplyGroups(uint32_t* r, const uint32_t* a, size_t na, const uint32_t* b, size_t nb);

}  // namespace web_gmp
