#include "platform/runtime.h"
#include "stackdemo/stackdemo.h"

int main() { return platform::RunInTerminal(stackdemo::Main); }
