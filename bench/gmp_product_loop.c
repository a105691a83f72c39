// The limit for a whole calculator run: the same product as a plain C loop of
// GMP's mpz_mul_ui, its exact decimal digit count after every step, the number
// printed in decimal at the end.
//   gmp_product_loop power BASE EXPONENT | gmp_product_loop factorial N
#include <gmp.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The decimal digits of x > 0, exactly: from log10 of its top bits where
// that is far from a whole number, otherwise by comparing with the power of ten.
static long Digits(const mpz_t x, mpz_t scratch) {
    signed long exponent = 0;
    const double mantissa = mpz_get_d_2exp(&exponent, x);  // x = mantissa * 2^exponent
    const double log = log10(mantissa) + (double)exponent * 0.30102999566398119521;
    const double whole = nearbyint(log);
    if (fabs(log - whole) > 1e-9) return (long)floor(log) + 1;
    mpz_ui_pow_ui(scratch, 10, (unsigned long)whole);
    return mpz_cmp(x, scratch) >= 0 ? (long)whole + 1 : (long)whole;
}

int main(int argc, char** argv) {
    const int factorial = argc == 3 && strcmp(argv[1], "factorial") == 0;
    if (!factorial && (argc != 4 || strcmp(argv[1], "power") != 0)) return 2;
    const unsigned long base = strtoul(argv[2], NULL, 10);
    const unsigned long steps = factorial ? base : strtoul(argv[3], NULL, 10);
    mpz_t x, scratch;
    mpz_init_set_ui(x, 1);
    mpz_init(scratch);
    volatile long digits = 1;
    for (unsigned long k = 1; k <= steps; ++k) {
        mpz_mul_ui(x, x, factorial ? k : base);
        digits = Digits(x, scratch);
    }
    printf("%ld\n", digits);
    mpz_out_str(stdout, 10, x);
    putchar('\n');
    mpz_clears(x, scratch, NULL);
    return 0;
}
