// What vortell leaves on its 25 rows, shared by the in-process and the
// pseudo-terminal tests so that both depths check the same screen. The screens
// are text files (expected_screens/NAME.txt) that the page's tests read too.
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace vortell_screens {

// 49 single horizontal lines, as UTF-8.
inline const std::string kSeparator = [] {
    std::string s;
    for (int i = 0; i < 49; ++i) s += "\u2500";
    return s;
}();

// Rows 1 to 25 of the screen NAME as UTF-8, each ended by "\n".
inline std::string Expected(const std::string& name) {
    const std::string path = std::string(VORTELL_SCREENS_DIR) + "/" + name + ".txt";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vortell_screens
