// Helpers for the calculators' tests: a run in a scratch directory, file
// bytes, the expected result file, and exact results from GMP.
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "bigcalc/calculator.h"
#include "platform/model/console_model.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen.h"
#include "tests/support/scripted_run.h"

namespace bigcalc::testing {

// A calculator run in its scratch directory on the scripted keyboard. Run
// returns the exit code, or platform::kScriptExhausted when the program is
// left waiting for a key that the script does not have.
template <void (*kMain)()>
class CalculatorRun : public test_support::InScratchDirectory {
protected:
    int Run() {
        StepNumber = 0;  // no step of an earlier run counts for AfterStep
        return platform::testing::RunScripted(backend, kMain);
    }
    const console::Model& screen() const { return backend.screen(); }
    platform::ScriptedBackend backend;
};

// A key that comes at the first keyboard poll after step n of the calculation.
inline platform::When AfterStep(int32_t n) {
    return platform::When::Once([n] { return StepNumber >= n; });
}

// A key that comes when the program waits for one (after the listing, at a prompt).
inline platform::When WhenWaiting() { return platform::When::Waiting(); }

inline std::optional<std::string> FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string MpzText(mpz_t value) {
    char* text = mpz_get_str(nullptr, 10, value);
    std::string result(text);
    void (*release)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(text, result.size() + 1);
    return result;
}

inline std::string ExactPower(unsigned long base, unsigned long exponent) {
    mpz_t v;
    mpz_init(v);
    mpz_ui_pow_ui(v, base, exponent);
    std::string text = MpzText(v);
    mpz_clear(v);
    return text;
}

inline std::string ExactFactorial(unsigned long n) {
    mpz_t v;
    mpz_init(v);
    mpz_fac_ui(v, n);
    std::string text = MpzText(v);
    mpz_clear(v);
    return text;
}

// The result file as it must be: four header lines, then the digits 80 to a
// line, CR LF after every full line only.
inline std::string ResultFile(const std::string& title, const std::string& operation,
                              const std::string& digits) {
    std::string file = title + "\r\n";
    file += "Dzialanie           : " + operation + "\r\n";
    file += "Ilosc cyfr w wyniku : " + std::to_string(digits.size()) + "\r\n";
    file += "Wynik               :\r\n";
    for (size_t i = 0; i < digits.size(); i += 80) {
        file += digits.substr(i, 80);
        if (i + 80 <= digits.size()) file += "\r\n";
    }
    return file;
}

using screen::CursorOf;
using screen::Position;
using screen::Rows;

}  // namespace bigcalc::testing
