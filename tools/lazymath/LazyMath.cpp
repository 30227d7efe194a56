// The C math library, loaded the first time one of its functions is called rather than at every
// start. Only SQLite's SQL math functions and a few of ICU's number and calendar paths call it,
// and a lookup calls none of them, while loading and relocating it at start was about a tenth of
// what a whole `kestreldir lookup` costs.
//
// Each function here stands for the library's own under the same name and forwards to it, found
// once by name in the library itself, so results and errno are the library's. The set is what the
// linked code calls; a function missing from it only brings the library back among those loaded
// at start.

#include <dlfcn.h>
#include <gnu/lib-names.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

void* mathFunction(const char* name) {
  const int callerErrno = errno;
  static void* const library = ::dlopen(LIBM_SO, RTLD_NOW | RTLD_LOCAL);
  void* function = library != nullptr ? ::dlsym(library, name) : nullptr;
  if (function == nullptr) {
    const char* why = ::dlerror();
    std::fprintf(stderr, "cannot load %s from %s: %s\n", name, LIBM_SO, why != nullptr ? why : "not found");
    std::abort();
  }
  errno = callerErrno;
  return function;
}

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(mathFunction(name));
}

using Unary = double (*)(double);
using Binary = double (*)(double, double);
using Parts = double (*)(double, double*);

}  // namespace

#define KCB_LAZY_UNARY(name)                              \
  extern "C" double name(double x) noexcept {             \
    static const Unary function = real<Unary>(#name);     \
    return function(x);                                   \
  }
#define KCB_LAZY_BINARY(name)                             \
  extern "C" double name(double x, double y) noexcept {   \
    static const Binary function = real<Binary>(#name);   \
    return function(x, y);                                \
  }

KCB_LAZY_UNARY(acos)
KCB_LAZY_UNARY(acosh)
KCB_LAZY_UNARY(asin)
KCB_LAZY_UNARY(asinh)
KCB_LAZY_UNARY(atan)
KCB_LAZY_UNARY(atanh)
KCB_LAZY_UNARY(cos)
KCB_LAZY_UNARY(cosh)
KCB_LAZY_UNARY(exp)
KCB_LAZY_UNARY(log)
KCB_LAZY_UNARY(sin)
KCB_LAZY_UNARY(sinh)
KCB_LAZY_UNARY(sqrt)
KCB_LAZY_UNARY(tan)
KCB_LAZY_UNARY(tanh)
KCB_LAZY_UNARY(trunc)
KCB_LAZY_BINARY(atan2)
KCB_LAZY_BINARY(fmod)
KCB_LAZY_BINARY(pow)

extern "C" double modf(double x, double* whole) noexcept {
  static const Parts function = real<Parts>("modf");
  return function(x, whole);
}
