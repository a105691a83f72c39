#include "platform/runtime.h"
#include "talumo/talumo.h"

int main() { return platform::RunInTerminal(talumo::Main); }
