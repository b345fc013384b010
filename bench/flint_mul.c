/* The products of bench/peers.sh in FLINT's multivariate integer
 * polynomials, on a given number of threads: prints the seconds of the
 * last product alone and its terms.
 *
 *   flint_mul fateman N THREADS     f = (1+x+y+z+w)^N, f*(f+1)
 *   flint_mul sparse THREADS [K]    (1+x+y+2z^2+3t^3+5u^5)^K *
 *                                   (1+u+t+2z^2+3y^3+5x^5)^K (K = 12)
 */
#include <flint/flint.h>
#include <flint/fmpz_mpoly.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

int main(int argc, char** argv) {
  const int fateman = argc == 4 && strcmp(argv[1], "fateman") == 0;
  if (!fateman && !((argc == 3 || argc == 4) && strcmp(argv[1], "sparse") == 0)) {
    fprintf(stderr, "usage: flint_mul fateman N THREADS | flint_mul sparse THREADS [K]\n");
    return 2;
  }
  flint_set_num_threads(atoi(argv[fateman ? 3 : 2]));
  const ulong k = !fateman && argc == 4 ? (ulong)atoi(argv[3]) : 12;
  const char* vars[] = {"x", "y", "z", "t", "u"};
  fmpz_mpoly_ctx_t ctx;
  fmpz_mpoly_ctx_init(ctx, fateman ? 4 : 5, ORD_LEX);
  fmpz_mpoly_t f, g, h;
  fmpz_mpoly_init(f, ctx);
  fmpz_mpoly_init(g, ctx);
  fmpz_mpoly_init(h, ctx);
  if (fateman) {
    fmpz_mpoly_set_str_pretty(f, "1+x+y+z+t", vars, ctx);
    fmpz_mpoly_pow_ui(f, f, (ulong)atoi(argv[2]), ctx);
    fmpz_mpoly_add_ui(g, f, 1, ctx);
  } else {
    fmpz_mpoly_set_str_pretty(f, "1+x+y+2*z^2+3*t^3+5*u^5", vars, ctx);
    fmpz_mpoly_set_str_pretty(g, "1+u+t+2*z^2+3*y^3+5*x^5", vars, ctx);
    fmpz_mpoly_pow_ui(f, f, k, ctx);
    fmpz_mpoly_pow_ui(g, g, k, ctx);
  }
  const double t0 = now();
  fmpz_mpoly_mul(h, f, g, ctx);
  const double t1 = now();
  printf("%.4f %ld\n", t1 - t0, (long)fmpz_mpoly_length(h, ctx));
  fmpz_mpoly_clear(f, ctx);
  fmpz_mpoly_clear(g, ctx);
  fmpz_mpoly_clear(h, ctx);
  fmpz_mpoly_ctx_clear(ctx);
  flint_cleanup();
  return 0;
}
