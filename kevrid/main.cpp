#include "kevrid/kevrid.h"
#include "platform/runtime.h"

int main() { return platform::RunInTerminal(kevrid::Main); }
