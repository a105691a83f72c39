// mpn_get_str in base 10, below the quadratic cost of dividing the whole number
// by 10^9 again and again. The number is cut into pieces of 2^j * kPieceWords
// 32-bit words; each piece's value in base 10^9 is made from its two halves,
//     decimal(high * B^s + low) = decimal(high) * decimal(B^s) + decimal(low),
// with B = 2^32 and s the low half's words, a multiplication in base 10^9
// (Karatsuba's) by a power of B that is made once, by squaring. No division
// of long numbers is needed; only the smallest pieces are divided, by 10^9.
#include "decimal.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gmp.h"

namespace {

using Word = uint32_t;  // a binary word, or a digit in base 10^9 (a group)

constexpr Word kBase = 1'000'000'000;
// Pieces of at most this many words are divided by 10^9.
constexpr size_t kPieceWords = 16;
// Products with a factor of at most this many groups are made without
// carries: a column's sum of 18 products below 10^18, and the carry, stays
// below 2^64.
constexpr size_t kColumnGroups = 18;
// Karatsuba's step pays for its additions only past this many groups.
constexpr size_t kKaratsubaGroups = 54;

// x / 10^9 into q, and x mod 10^9 returned. WebAssembly has no 64-bit
// product's high half, so a division by a constant stays a division: a
// double's quotient, one off at most, corrected instead.
inline Word DivideByBase(uint64_t x, uint64_t& q) {
    q = static_cast<uint64_t>(static_cast<double>(x) * 1e-9);
    int64_t rest = static_cast<int64_t>(x - q * kBase);
    if (rest < 0) {
        --q;
        rest += kBase;
    } else if (rest >= kBase) {
        ++q;
        rest -= kBase;
    }
    return static_cast<Word>(rest);
}

// g / 10 by a product, for any 32-bit g.
inline Word Tenth(Word g) { return static_cast<Word>((uint64_t{g} * 0xCCCCCCCDu) >> 35); }

// The groups that any number of `words` binary words fits in: 2^32 < 10^(9 *
// 1.0704), so 1.0704 groups a word, and one for the part of a group.
constexpr size_t GroupsFor(size_t words) { return words * 10704 / 10000 + 1; }

// {r, na + nb} = {a, na} * {b, nb}, for 1 <= nb <= kColumnGroups: the products
// summed by column in `sums` (na + nb of them), row after row, then carried.
void MultiplyByRows(Word* r, const Word* a, size_t na, const Word* b, size_t nb, uint64_t* sums) {
    std::fill(sums, sums + na + nb, 0);
    size_t j = 0;
    // Four rows at a time: each column's sum of their four products is added
    // to it once, the last four groups of a at hand.
    for (; j + 4 <= nb; j += 4) {
        const uint64_t b0 = b[j], b1 = b[j + 1], b2 = b[j + 2], b3 = b[j + 3];
        uint64_t* row = sums + j;
        uint64_t a1 = 0, a2 = 0, a3 = 0;  // a[i - 1], a[i - 2], a[i - 3]
        for (size_t i = 0; i < na + 3; ++i) {
            const uint64_t a0 = i < na ? a[i] : 0;
            row[i] += a0 * b0 + a1 * b1 + a2 * b2 + a3 * b3;
            a3 = a2;
            a2 = a1;
            a1 = a0;
        }
    }
    for (; j < nb; ++j) {
        const uint64_t factor = b[j];
        uint64_t* row = sums + j;
        for (size_t i = 0; i < na; ++i) row[i] += a[i] * factor;
    }
    // Each sum is three groups, l + m 10^9 + h 10^18 (h below 18), split apart
    // from the others; only the small carries of adding them run through.
    uint64_t middle = 0, high = 0, higher = 0, carry = 0;
    for (size_t k = 0; k < na + nb; ++k) {
        uint64_t quotient, top;
        const Word low = DivideByBase(sums[k], quotient);
        const uint64_t total = low + middle + higher + carry;
        middle = DivideByBase(quotient, top);
        higher = high;
        high = top;
        carry = (total >= kBase) + (total >= 2 * uint64_t{kBase}) + (total >= 3 * uint64_t{kBase});
        r[k] = static_cast<Word>(total - carry * kBase);
    }
}

// {r, n} += {a, m} for m <= n; returns the group carried out of r.
Word AddTo(Word* r, size_t n, const Word* a, size_t m) {
    Word carry = 0;
    size_t i = 0;
    for (; i < m; ++i) {
        const Word sum = r[i] + a[i] + carry;
        carry = sum >= kBase ? 1 : 0;
        r[i] = sum - carry * kBase;
    }
    for (; carry != 0 && i < n; ++i) {
        r[i] += 1;
        carry = r[i] == kBase ? 1 : 0;
        if (carry != 0) r[i] = 0;
    }
    return carry;
}

// {r, n} -= {a, m} for m <= n and {a, m} <= {r, n}.
void SubtractFrom(Word* r, size_t n, const Word* a, size_t m) {
    Word borrow = 0;
    size_t i = 0;
    for (; i < m; ++i) {
        const Word take = a[i] + borrow;
        borrow = r[i] < take ? 1 : 0;
        r[i] = r[i] + borrow * kBase - take;
    }
    for (; borrow != 0 && i < n; ++i) {
        borrow = r[i] == 0 ? 1 : 0;
        r[i] = borrow != 0 ? kBase - 1 : r[i] - 1;
    }
}

// Room that Multiply needs for factors of up to n groups.
struct Scratch {
    explicit Scratch(size_t n) : groups(8 * n + 64), sums(2 * n + 64) {}
    std::vector<Word> groups;
    std::vector<uint64_t> sums;
};

// {r, na + nb} = {a, na} * {b, nb} in base 10^9, for na, nb >= 1; r apart from
// a and b. `scratch` and `sums` from a Scratch for max(na, nb) groups.
void Multiply(Word* r, const Word* a, size_t na, const Word* b, size_t nb, Word* scratch,
              uint64_t* sums) {
    if (na < nb) {
        std::swap(a, b);
        std::swap(na, nb);
    }
    if (nb <= kColumnGroups) {
        MultiplyByRows(r, a, na, b, nb, sums);
        return;
    }
    if (nb <= kKaratsubaGroups) {
        // b in strips of kColumnGroups, each product added in.
        MultiplyByRows(r, a, na, b, kColumnGroups, sums);
        std::fill(r + na + kColumnGroups, r + na + nb, 0);
        for (size_t at = kColumnGroups; at < nb; at += kColumnGroups) {
            const size_t strip = std::min(kColumnGroups, nb - at);
            MultiplyByRows(scratch, a, na, b + at, strip, sums);
            AddTo(r + at, na + nb - at, scratch, na + strip);
        }
        return;
    }
    const size_t half = (na + 1) / 2;
    if (nb <= half) {
        // Far apart: a in pieces of nb groups, each product added in.
        std::fill(r, r + na + nb, 0);
        Word* product = scratch;
        for (size_t at = 0; at < na; at += nb) {
            const size_t piece = std::min(nb, na - at);
            Multiply(product, a + at, piece, b, nb, scratch + 2 * nb, sums);
            AddTo(r + at, na + nb - at, product, piece + nb);
        }
        return;
    }
    // a = a1 * 10^(9 half) + a0, b alike, and
    // a * b = a1 b1 10^(18 half) + ((a0 + a1)(b0 + b1) - a0 b0 - a1 b1) 10^(9 half) + a0 b0.
    const size_t na1 = na - half, nb1 = nb - half;
    Word* sumA = scratch;
    Word* sumB = sumA + half + 1;
    Word* middle = sumB + half + 1;
    Word* rest = middle + 2 * half + 2;
    std::copy_n(a, half, sumA);
    sumA[half] = AddTo(sumA, half, a + half, na1);
    std::copy_n(b, half, sumB);
    sumB[half] = AddTo(sumB, half, b + half, nb1);
    Multiply(middle, sumA, half + 1, sumB, half + 1, rest, sums);
    Multiply(r, a, half, b, half, rest, sums);                         // a0 b0
    Multiply(r + 2 * half, a + half, na1, b + half, nb1, rest, sums);  // a1 b1
    SubtractFrom(middle, 2 * half + 2, r, 2 * half);
    SubtractFrom(middle, 2 * half + 2, r + 2 * half, na1 + nb1);
    // The middle term is below 10^(9 (na + nb - half)): its groups above that are 0.
    AddTo(r + half, na + nb - half, middle, std::min(2 * half + 2, na + nb - half));
}

// {groups, GroupsFor(n)} = {words, n} in base 10^9 by divisions by 10^9 from
// the top, each taking the next group off the bottom; clobbers words.
void PieceToGroups(Word* groups, Word* words, size_t n) {
    const size_t count = GroupsFor(n);
    for (size_t g = 0; g < count; ++g) {
        while (n > 0 && words[n - 1] == 0) --n;
        uint64_t rest = 0;
        for (size_t i = n; i-- > 0;) {
            uint64_t quotient;
            rest = DivideByBase(rest << 32 | words[i], quotient);
            words[i] = static_cast<Word>(quotient);
        }
        groups[g] = static_cast<Word>(rest);
    }
}

class ToDecimal {
public:
    explicit ToDecimal(size_t words) : scratch_(GroupsFor(words) + 1) {}

    // {groups, GroupsFor(n)} = {words, n}; clobbers words.
    void Convert(Word* groups, Word* words, size_t n) {
        if (n <= kPieceWords) {
            PieceToGroups(groups, words, n);
            return;
        }
        size_t level = 0;
        while (kPieceWords << (level + 1) < n) ++level;
        const size_t low = kPieceWords << level;  // the low half's words, below n
        const std::vector<Word>& power = PowerOfB(level);
        const size_t lowGroups = GroupsFor(low), highGroups = GroupsFor(n - low);
        std::vector<Word> lowPart(lowGroups), highPart(highGroups);
        Convert(lowPart.data(), words, low);
        Convert(highPart.data(), words + low, n - low);
        std::vector<Word> sum(std::max(highGroups + power.size(), lowGroups));
        Multiply(sum.data(), highPart.data(), highGroups, power.data(), power.size(),
                 scratch_.groups.data(), scratch_.sums.data());
        AddTo(sum.data(), sum.size(), lowPart.data(), lowGroups);
        // What lies above GroupsFor(n) groups is 0.
        std::copy_n(sum.begin(), std::min(sum.size(), GroupsFor(n)), groups);
        std::fill(groups + std::min(sum.size(), GroupsFor(n)), groups + GroupsFor(n), 0);
    }

private:
    // B^(kPieceWords 2^level) in base 10^9, without its leading zero groups.
    const std::vector<Word>& PowerOfB(size_t level) {
        if (powers_.empty()) {
            std::vector<Word> words(kPieceWords + 1, 0);
            words[kPieceWords] = 1;
            std::vector<Word> groups(GroupsFor(words.size()));
            PieceToGroups(groups.data(), words.data(), words.size());
            Trim(groups);
            powers_.push_back(std::move(groups));
        }
        while (powers_.size() <= level) {
            const std::vector<Word>& last = powers_.back();
            std::vector<Word> square(2 * last.size());
            Multiply(square.data(), last.data(), last.size(), last.data(), last.size(),
                     scratch_.groups.data(), scratch_.sums.data());
            Trim(square);
            powers_.push_back(std::move(square));
        }
        return powers_[level];
    }

    static void Trim(std::vector<Word>& groups) {
        while (groups.size() > 1 && groups.back() == 0) groups.pop_back();
    }

    Scratch scratch_;
    std::vector<std::vector<Word>> powers_;
};

}  // namespace

namespace web_gmp {

void MultiplyGroups(uint32_t* r, const uint32_t* a, size_t na, const uint32_t* b, size_t nb) {
    Scratch scratch(std::max(na, nb));
    Multiply(r, a, na, b, nb, scratch.groups.data(), scratch.sums.data());
}

}  // namespace web_gmp

size_t mpn_get_str(unsigned char* str, int, mp_limb_t* up, mp_size_t n) {
    std::vector<Word> words(2 * static_cast<size_t>(n));
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        words[2 * i] = static_cast<Word>(up[i]);
        words[2 * i + 1] = static_cast<Word>(up[i] >> 32);
    }
    if (words.back() == 0) words.pop_back();
    std::vector<Word> groups(GroupsFor(words.size()));
    ToDecimal(words.size()).Convert(groups.data(), words.data(), words.size());
    size_t top = groups.size();
    while (top > 1 && groups[top - 1] == 0) --top;
    // The top group without leading zeros, every other one with its nine digits.
    size_t length = 0;
    for (Word g = groups[top - 1]; g != 0 || length == 0; g = Tenth(g)) {
        str[length++] = static_cast<unsigned char>(g - 10 * Tenth(g));
    }
    std::reverse(str, str + length);
    for (size_t i = top - 1; i-- > 0;) {
        Word g = groups[i];
        for (size_t d = 9; d-- > 0;) {
            str[length + d] = static_cast<unsigned char>(g - 10 * Tenth(g));
            g = Tenth(g);
        }
        length += 9;
    }
    return length;
}
