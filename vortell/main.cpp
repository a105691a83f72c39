#include "platform/runtime.h"
#include "vortell/vortell.h"

int main() { return platform::RunInTerminal(vortell::Main); }
