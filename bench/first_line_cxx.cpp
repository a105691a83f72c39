// The C++ reference start-up: a program that shows one line through iostream
// and ends, linked against the shared C++ runtime as Debian links C++ programs.
#include <iostream>
int main() {
    std::cout << "Podaj:" << std::endl;
    return std::cout ? 0 : 1;
}
