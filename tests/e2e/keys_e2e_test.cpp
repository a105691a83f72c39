// Keys as a terminal sends them to the real programs: a flood that ends in
// seconds, keys in a locale's own character set, and reports the terminal
// sends that nobody asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/model/key_buffer.h"
#include "tests/e2e/pty_harness.h"
#include "tests/support/scratch_directory.h"
#include "vortell/vortell.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kKept = platform::KeyBuffer::kCapacity + platform::KeyBuffer::kPendingCapacity;

// A sanitizer build on a busy machine works through a flood far slower.
constexpr std::chrono::seconds kFloodWait{120};

// Without a sound device a beep rings the terminal's bell, which the tests count.
const std::vector<std::string> kWithoutSound = {"SDL_AUDIODRIVER=alsa", "ALSA_CARD=no_such_card"};

long Bells(const e2e::PtyProcess& p) {
    return std::count(p.Output().begin(), p.Output().end(), '\a');
}

e2e::Options Vortell(std::vector<std::string> env) {
    env.insert(env.end(), kWithoutSound.begin(), kWithoutSound.end());
    return {.path = e2e::BinaryPath("vortell"), .env = std::move(env)};
}

// Until the password is asked for and the program waits for it.
bool AtPassword(e2e::PtyProcess& p) {
    return p.WaitForRow(10, "Podaj haslo:", e2e::kDefaultWait) &&
           p.WaitUntilAsleep(e2e::kDefaultWait);
}

class Talumo : public test_support::InScratchDirectory {
protected:
    e2e::Options Options(std::vector<std::string> env = {}) {
        return {.path = e2e::BinaryPath("talumo"), .cwd = dir().string(), .env = std::move(env)};
    }
    static bool AtBase(e2e::PtyProcess& p) {
        return p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait);
    }
};

// 10,000 keys pasted at the password: the backlog the keyboard keeps is
// worked through (each key past the 20th refused), the rest of the paste is
// dropped with one beep, and an Esc typed while the program works through it
// ends the entry.
TEST(Flood, APasteAtThePasswordEndsWithinItsBound) {
    e2e::PtyProcess p(Vortell({}));
    ASSERT_TRUE(AtPassword(p)) << p.ScreenText();
    const auto pasted = Clock::now();
    p.Send(std::string(10000, 'p'));
    // Well into the backlog, by when the whole paste has been read.
    ASSERT_TRUE(p.WaitUntil([&] { return Bells(p) >= 100; }, kFloodWait)) << Bells(p);
    const auto escaped = Clock::now();
    p.Send("\x1b");
    ASSERT_EQ(p.WaitExit(kFloodWait), 0) << p.ScreenText();
    const auto ended = Clock::now();
    EXPECT_EQ(p.RowText(12), "Program przerwany!") << p.ScreenText();
    // One bell of the buffer's own and one for each refused key it kept: a
    // backlog's worth, give or take the keys the program took while the
    // paste was still coming in (never the 9,980 of every key refused).
    const long refused_at_least = 1 + kKept - vortell::MaxPasswordLength;
    EXPECT_GE(Bells(p), refused_at_least);
    EXPECT_LE(Bells(p), refused_at_least + kKept);
    const auto seconds = [](auto d) { return std::chrono::duration<double>(d).count(); };
    std::cout << "bells " << Bells(p) << ", ended " << seconds(ended - pasted)
              << " s after the paste, " << seconds(ended - escaped) << " s after the Esc\n";
}

// Blanks, the base and the exponent in one write: all of it reaches the number lines.
TEST_F(Talumo, BlanksANumberAndTheExponentInOneWrite) {
    e2e::PtyProcess p(Options());
    ASSERT_TRUE(AtBase(p)) << p.ScreenText();
    p.Send(std::string(100, ' ') + "2\r10\r");
    ASSERT_TRUE(p.WaitForRow(5, "1024", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("x");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(Bells(p), 0) << "nothing dropped";
}

// The locales the tests below run in, generated into a directory of their
// own (LOCPATH): the one named without its character set comes from the
// installed locale alone.
class Locales : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<test_support::ScratchDirectory>();
        for (const auto& [name, source, charset] : kLocales) {
            const std::filesystem::path made = dir_->path() / name;
            const std::string command = "localedef -c -i " + source + " -f " + charset + " " +
                                        made.string() + " >/dev/null 2>&1";
            std::system(command.c_str());
            ASSERT_TRUE(std::filesystem::exists(made / "LC_CTYPE"))
                << "localedef made no " << name << " (the locales package)";
        }
    }
    void TearDown() override { dir_.reset(); }
    // The locale's settings; a sanitizer build lets pass the list of LOCPATH's
    // directories that glibc's newlocale keeps for good.
    static std::vector<std::string> In(const std::string& locale) {
        const std::filesystem::path suppressions = dir_->path() / "lsan.supp";
        std::ofstream(suppressions) << "leak:__newlocale\nleak:__argz_add_sep\n";
        return {"LC_ALL=" + locale, "LOCPATH=" + dir_->path().string(),
                "LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions.string()};
    }

private:
    struct Locale {
        std::string name, source, charset;
    };
    inline static const Locale kLocales[] = {
        {"en_US.ISO-8859-1", "en_US", "ISO-8859-1"},
        {"pl_PL", "pl_PL", "ISO-8859-2"},
    };
    inline static std::unique_ptr<test_support::ScratchDirectory> dir_;
};
const auto* const kLocales = ::testing::AddGlobalTestEnvironment(new Locales);

// A character of the locale's character set that code page 437 has, after
// the digit: the number is not valid, as it is not under UTF-8.
TEST_F(Talumo, ACharacterOfASingleByteLocaleAtTheNumberLine) {
    struct Case {
        const char* locale;
        const char* bytes;
    };
    for (const Case& c : {Case{"en_US.ISO-8859-1", "5\xe9\r"},  // e acute
                          Case{"pl_PL", "5\xe9\r"},             // the same, in ISO-8859-2
                          Case{"C.UTF-8", "5\xc3\xa9\r"}}) {
        SCOPED_TRACE(c.locale);
        e2e::PtyProcess p(Options(Locales::In(c.locale)));
        ASSERT_TRUE(AtBase(p)) << p.ScreenText();
        p.Send(c.bytes);
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 106) << p.ScreenText();
        EXPECT_NE(p.Output().find("Runtime error 106 at "), std::string::npos);
    }
}

// Characters past ASCII in a single-byte locale are refused at the password
// with a beep each, whether code page 437 has them or not.
TEST(Locale, CharactersOfASingleByteLocaleAtThePasswordBeep) {
    struct Case {
        const char* locale;
        const char* key;
    };
    for (const Case& c : {Case{"en_US.ISO-8859-1", "\xe9"},  // e acute
                          Case{"pl_PL", "\xb1"},             // a ogonek
                          Case{"pl_PL", "\xe9"}}) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.key);
        e2e::PtyProcess p(Vortell(Locales::In(c.locale)));
        ASSERT_TRUE(AtPassword(p)) << p.ScreenText();
        p.Send(std::string("ab") + c.key);
        ASSERT_TRUE(p.WaitUntil([&] { return Bells(p) == 1; }, e2e::kDefaultWait));
        p.Send("c\r");
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
        EXPECT_EQ(p.RowText(12), "Haslo przed kodowaniem: abc") << p.ScreenText();
        EXPECT_EQ(Bells(p), 1);
    }
}

// Reports a terminal sends for another program's question, arriving at the
// prompts: none of their bytes is typed.
const char* const kReports[] = {
    "\x1b]11;rgb:0000/0000/0000\x1b\\",  // background colour, ended by ST
    "\x1b]10;rgb:ffff/ffff/ffff\a",      // foreground colour, ended by BEL
    "\x1b[M !!",                         // X10 mouse press
    "\x1bP1$r0m\x1b\\",                  // a setting
    "\x1b_Gi=1;OK\x1b\\",                // an APC reply
};

TEST_F(Talumo, ReportsAtTheNumberLinesAreNotTyped) {
    e2e::PtyProcess p(Options());
    ASSERT_TRUE(AtBase(p)) << p.ScreenText();
    std::string line = "2";
    for (const char* report : kReports) line += report;
    p.Send(line + "\r");
    ASSERT_TRUE(p.WaitForRow(4, "Podaj wykladnik potegi :", e2e::kDefaultWait)) << p.ScreenText();
    EXPECT_EQ(p.RowText(3), "Podaj podstawe potegi  : 2");
    p.Send(std::string("1") + kReports[0] + "0" + kReports[2] + "\r");
    ASSERT_TRUE(p.WaitForRow(5, "1024", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("x");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
}

TEST(Reports, InThePasswordAreNotTyped) {
    e2e::PtyProcess p(Vortell({}));
    ASSERT_TRUE(AtPassword(p)) << p.ScreenText();
    std::string typed = "a";
    for (const char* report : kReports) typed += std::string(report) + "b";
    p.Send(typed + "\r");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
    std::string password(std::size(kReports) + 1, 'b');
    password[0] = 'a';
    EXPECT_EQ(p.RowText(12), "Haslo przed kodowaniem: " + password) << p.ScreenText();
    EXPECT_EQ(p.RowText(13), "Haslo po kodowaniu    : " + vortell::OneWayCode(password));
    EXPECT_EQ(Bells(p), 0);
}

}  // namespace
