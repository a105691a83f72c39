// The programs' command line: --help and --version answered without a
// terminal; any other argument changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_harness.h"

namespace {

// Starts each program without a terminal three times and checks its exit code and output streams.
// Help and version must succeed there, which shows they are answered before any terminal set-up.
// The third run, with an unknown argument, must get as far as that set-up and fail.
TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
    struct Case {
        const char* program;
        const char* file;  // what its usage names besides
    } const cases[] = {
        {"talumo", "TALUMO.TXT"},
        {"kevrid", "KEVRID.TXT"},
        {"vortell", "password"},
        {"stackdemo", "EGAVGA.BGI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string name = c.program;
        e2e::DetachedRun help = e2e::RunWithoutTerminal(
            {.path = e2e::BinaryPath(name), .args = {"--help"}}, e2e::kDefaultWait);
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_EQ(
            help.standard_output.rfind("Usage: " + name + " [--help | --version | --pause]\n", 0),
            0u)
            << help.standard_output;
        EXPECT_NE(help.standard_output.find(c.file), std::string::npos) << help.standard_output;
        EXPECT_NE(help.standard_output.find("man 6 " + name + "\n"), std::string::npos);
        EXPECT_EQ(help.standard_error, "");

        // The unknown -x comes first on purpose: it must neither stop the search for --version nor
        // cause an error.
        e2e::DetachedRun version = e2e::RunWithoutTerminal(
            {.path = e2e::BinaryPath(name), .args = {"-x", "--version"}}, e2e::kDefaultWait);
        EXPECT_EQ(version.exit_code, 0);
        EXPECT_EQ(version.standard_output, name + " (dosprogs) " DOSPROGS_VERSION "\n");

        // Anything else is ignored: the program starts as without arguments.
        e2e::DetachedRun other = e2e::RunWithoutTerminal(
            {.path = e2e::BinaryPath(name), .args = {"-h"}}, e2e::kDefaultWait);
        // Since -h is no short form of --help, standard output stays empty and the missing
        // terminal is what ends the program.
        EXPECT_EQ(other.exit_code, 1);
        EXPECT_EQ(other.standard_output, "");
        EXPECT_EQ(other.standard_error,
                  name + ": needs a terminal to run in (no controlling terminal)\n");
    }
}

}  // namespace
