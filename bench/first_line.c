// The reference start-up: a C program that shows one line and ends.
#include <stdio.h>
int main(void) { return puts("Podaj:") < 0; }
