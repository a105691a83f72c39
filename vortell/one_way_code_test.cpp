/*
 * Checks the one-way code against a second calculation of its seed and against the rules for its
 * shape. ReferenceSeed gives the seed, Advance says where the generator must stand after a given
 * number of draws, and ExpectCodeOf replays the masks and lets Embeds look for them in the code.
 * The generator's state is shared by the whole process, so a test reads it before anything seeds
 * it again. Fixed cases pin exact codes, and random passwords cover the lengths between them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "generator/seeded_generator.h"
#include "vortell/vortell.h"

namespace {

// The seed of a password, straight from its definition in wide arithmetic.
uint32_t ReferenceSeed(const std::string& pw) {
    const int64_t m = int64_t{1} << 32;
    int64_t s = 1;
    // The product restarts from 1 after reaching 0: six '@' (64 each) give 2^36, which is 0 modulo
    // 2^32, and a following 'A' makes it 65.
    for (unsigned char c : pw) s = (s == 0 ? 1 : s) * c % m;
    for (size_t i = 0; i < pw.size(); ++i) {
        int64_t w = int64_t{static_cast<unsigned char>(pw[i])} * 7919 * int64_t(i + 1) % 65536;
        // The weighted term counts as a signed 16-bit number. For "a", 97 * 7919 leaves 47247,
        // which becomes -18289; the seed is then 97 - 18289 + 97 + 1 = -18094, or 4294949202
        // modulo 2^32.
        if (w >= 32768) w -= 65536;
        // The remainder of a negative number is negative in C++, so m is added before the second
        // reduction.
        s = ((s + w) % m + m) % m;
    }
    for (unsigned char c : pw) s = (s + c) % m;
    return static_cast<uint32_t>((s + int64_t(pw.size())) % m);
}

// One step per draw, computed in 64 bits so that the product cannot overflow before it is reduced.
uint32_t Advance(uint32_t seed, int steps) {
    for (int i = 0; i < steps; ++i)
        seed = static_cast<uint32_t>((uint64_t{seed} * 134775813 + 1) % (uint64_t{1} << 32));
    return seed;
}

bool Inserted(unsigned char c) { return c >= 33 && c <= 126; }

// True when `masked` appears in `code` in order with every other character 33..126.
bool Embeds(const std::string& masked, const std::string& code) {
    // -1 marks a pair of positions not yet tried, 0 and 1 a known answer; each pair is worked out
    // once.
    std::vector<std::vector<int>> memo(masked.size() + 1, std::vector<int>(code.size() + 1, -1));
    auto go = [&](auto& self, size_t i, size_t j) -> bool {
        int& m = memo[i][j];
        if (m >= 0) return m;
        bool ok;
        if (j == code.size()) {
            ok = i == masked.size();
        } else {
            // A character equal to the next masked one may still be an inserted one, so both
            // readings are tried.
            ok = (i < masked.size() && code[j] == masked[i] && self(self, i + 1, j + 1)) ||
                 (Inserted(static_cast<unsigned char>(code[j])) && self(self, i, j + 1));
        }
        m = ok;
        return ok;
    };
    return go(go, 0, 0);
}

// Everything a code must show about its password, given the password's seed.
void ExpectCodeOf(const std::string& pw, const std::string& code, uint32_t seed) {
    const int l = static_cast<int>(pw.size());
    // Up to five characters plus at most five extra never exceed the minimum of 10, so the length
    // is exact; eight characters may give 10 to 13.
    if (l <= 5) {
        EXPECT_EQ(code.size(), 10u);
    } else {
        EXPECT_GE(code.size(), std::max<size_t>(pw.size(), 10));
        EXPECT_LE(code.size(), pw.size() + 5);
    }
    // The first L draws mask the characters, 1 + Draw(31) each.
    SeededGenerator::SetSeed(seed);
    std::string masked;
    for (unsigned char c : pw) {
        const auto m = static_cast<unsigned char>(c ^ (1 + SeededGenerator::Draw(31)));
        EXPECT_NE(m, c) << "shown in clear";
        EXPECT_GE(m, 32) << "control code";
        EXPECT_LE(m, 127) << "past the glyphs of the row";
        masked.push_back(static_cast<char>(m));
    }
    EXPECT_TRUE(Embeds(masked, code)) << "masked characters out of order or stray characters";
}

struct CodeCase {
    const char* name;
    std::string password;
    uint32_t seed;  // worked out apart from the code under test
    std::string code;
};
// The literals with \x7f are split because the letter after it would be read as another hex digit.
const CodeCase kCodes[] = {
    {"one character, negative weighted term", "a", 4294949202u, "(X21)CRQlf"},
    {"one character, positive weighted term", "~", 15007, ";UUf;cFj7&"},
    {"two characters", "ab", 4294937970u, "Fd9]_iydi5"},
    {"eight characters, three extra", "Haslo123", 3441529819u, "zQ`ube(}'36%%"},
    {"ten characters, none inserted", "Pa55 w0rd!", 524352630, "Fs9&;v,kk."},
    {"blanks only", "     ", 33554629, "'5h2$a>1}("},
    {"product reaches 0 at the last character", "@@@@@@", 26694, "B*dUGW[BeU"},
    {"product reaches 0 and starts again", "@@@@@@A", 25490, "\\IQJF_T)\\C"},
    {"twenty characters", "abcdefghijklmnopqrst", 3604732176u,
     "zjdeh<sbqdz~Y~xch/qh\x7f"
     "ccz"},
    {"twenty tildes, a masked 127", std::string(20, '~'), 2953859280u,
     "bcyvi}yerjlyjjn\x7f"
     "ahsg"},
};

TEST(OneWayCode, KnownPasswords) {
    for (const CodeCase& c : kCodes) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ReferenceSeed(c.password), c.seed);
        SeededGenerator::SetSeed(12345);  // the state before does not matter
        const std::string code = vortell::OneWayCode(c.password);
        EXPECT_EQ(code, c.code);
        // L masks, one length draw, two draws per insertion, nothing more.
        const int n = static_cast<int>(code.size() - c.password.size());
        // For "a" the code has nine insertions, so 1 + 1 + 18 = 20 steps. This must come before
        // ExpectCodeOf, which reseeds the generator.
        EXPECT_EQ(SeededGenerator::Seed(), Advance(c.seed, int(c.password.size()) + 1 + 2 * n));
        ExpectCodeOf(c.password, code, c.seed);
    }
}

TEST(OneWayCode, RandomPasswordsKeepTheirShape) {
    // A fixed seed and plain remainders give the same passwords on every run.
    std::mt19937 rng(20261222);
    std::set<size_t> extra_seen;
    for (int run = 0; run < 3000; ++run) {
        std::string pw(1 + rng() % vortell::MaxPasswordLength, ' ');
        for (char& ch : pw) ch = static_cast<char>(32 + rng() % 95);
        SCOPED_TRACE(pw);
        const std::string code = vortell::OneWayCode(pw);
        // Taken now, because ExpectCodeOf and the second OneWayCode both reseed.
        const uint32_t after = SeededGenerator::Seed();
        const int n = static_cast<int>(code.size() - pw.size());
        EXPECT_EQ(after, Advance(ReferenceSeed(pw), int(pw.size()) + 1 + 2 * n));
        ExpectCodeOf(pw, code, ReferenceSeed(pw));
        EXPECT_EQ(vortell::OneWayCode(pw), code);
        // From 10 characters on the minimum length has no effect, so the growth is exactly the
        // extra length drawn.
        if (pw.size() >= 10) extra_seen.insert(code.size() - pw.size());
        if (HasFailure()) break;
    }
    EXPECT_EQ(extra_seen, (std::set<size_t>{0, 1, 2, 3, 4, 5}));
}

TEST(OneWayCode, RandomInRangeAndLargerOf) {
    struct RangeCase {
        const char* name;
        uint32_t seed;
        int16_t low, high, expected;
    };
    // From 134775814 the next state is 3698175007: a draw gives floor(r * 0.861...).
    const RangeCase kRanges[] = {
        {"a to a", 134775814, 7, 7, 7},
        {"1 to 31", 134775814, 1, 31, 27},
        {"negative bounds", 134775814, -10, -1, -2},
        {"whole 16 bits: range 0", 134775814, -32768, 32767, -32768},
        {"33 to 126", 134775814, 33, 126, 113},
    };
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(c.name);
        SeededGenerator::SetSeed(c.seed);
        EXPECT_EQ(vortell::RandomInRange(c.low, c.high), c.expected);
        // Even a range of one value, or the full range that wraps to 0, must use up a draw.
        EXPECT_EQ(SeededGenerator::Seed(), Advance(c.seed, 1)) << "exactly one draw";
    }
    EXPECT_EQ(vortell::LargerOf(3, 5), 5);
    EXPECT_EQ(vortell::LargerOf(-3, -5), -3);
    // The two ends of the 32-bit range, whose difference would not fit in an int32_t.
    EXPECT_EQ(vortell::LargerOf(-2147483647 - 1, 2147483647), 2147483647);
}

}  // namespace
