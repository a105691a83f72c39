// The run's percentage, step by step without a division: tells when the text
// of write_real(step / target * 100, 3, 2) can differ from the last step's.
#pragma once

#include <cstdint>

namespace bigcalc {

class ProgressPercent {
public:
    // Before `step` + 1 of `target` steps (target 1 or more).
    explicit ProgressPercent(int32_t target, int32_t step = 0)
        : target_(target > 0 ? static_cast<uint32_t>(target) : 1u),
          perStep_(kScale / target_),
          perStepRest_(static_cast<uint32_t>(kScale % target_)),
          thousandths_(static_cast<uint32_t>(kScale * static_cast<uint32_t>(step) / target_)),
          rest_(static_cast<uint32_t>(kScale * static_cast<uint32_t>(step) % target_)),
          exact_(target > 0) {}

    // To the next step; false when its text is the same as the last step's.
    //
    // Let n + r/t = 10^5 s / t. The double s / t * 100 is within 2^-52 of it
    // relatively, so a thousandth of it is within 2.3e-11 of n + r/t. With
    // r > 0 that lies at least 1/t > 4.6e-10 from an integer, so the double
    // cut off at its thousandths is n and the text shows (n + 5) / 10
    // hundredths. With r = 0 the double may fall just below n, which makes
    // a difference only when n ends in 5: such a step, and the one after it,
    // count as changed.
    //
    // In a long run (t above 10^5) n mostly stays from step to step while r
    // grows: with r > 0 the text is then known to be the last step's.
    bool Next() {
        thousandths_ += perStep_;
        rest_ += perStepRest_;
        if (rest_ >= target_) {
            rest_ -= target_;
            ++thousandths_;
        } else if (perStep_ == 0 && rest_ != 0 && shown_ >= 0) {
            return false;
        }
        const bool known = exact_ && (rest_ != 0 || thousandths_ % 10 != 5);
        const int64_t shown = known ? static_cast<int64_t>(thousandths_ + 5) / 10 : -1;
        const bool changed = shown < 0 || shown != shown_;
        shown_ = shown;
        return changed;
    }

private:
    static constexpr uint64_t kScale = 100000;  // thousandths of a percent
    uint32_t target_;
    uint64_t perStep_;      // 10^5 / t
    uint32_t perStepRest_;  // 10^5 mod t
    uint64_t thousandths_;  // n: floor(10^5 s / t)
    uint32_t rest_;         // r: 10^5 s mod t
    bool exact_;            // false for a target below 1: every step counts as changed
    int64_t shown_ = -1;    // hundredths shown after the last step, -1 when not known
};

}  // namespace bigcalc
