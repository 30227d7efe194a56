// The math functions the tool defines in place of the math library's must give exactly what the
// library's own give, errno included, whichever function and arguments.

#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Unary = double (*)(double);
using Binary = double (*)(double, double);

// Looks the name up through a handle on the math library itself, since a global lookup could find
// the tool's own definition and compare it with itself. The handle is opened once and never
// closed, so the returned pointers stay valid. Gives null if the library does not open or lacks
// the name.
void* libraryFunction(const char* name) {
  static void* const library = ::dlopen(LIBM_SO, RTLD_NOW | RTLD_LOCAL);
  return library != nullptr ? ::dlsym(library, name) : nullptr;
}

// Stricter than ==: 0.0 and -0.0 differ, while a NaN matches a NaN of the same bits, which ==
// would never accept.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Outcome {
  double value;
  int error;
};

template <typename Function, typename... Args>
Outcome outcomeOf(Function function, Args... args) {
  Function volatile called = function;  // no folding into the compiler's own constants
  // A successful call need not reset errno, so an error left by the previous case would otherwise
  // be counted here.
  errno = 0;
  const double value = called(args...);
  return {value, errno};
}

TEST(LazyMath, EachFunctionGivesTheLibrarysResultAndErrno) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct UnaryCase {
    const char* name;
    Unary function;
    // Arguments cover ordinary values and the error paths: acos(2.0) is outside the domain and
    // gives NaN, exp(1000.0) overflows to infinity, exp(-1000.0) underflows to zero.
    double x;
  } unaryCases[] = {
      {"acos", &::acos, -1.0},  {"acos", &::acos, 2.0},     {"acosh", &::acosh, 3.5}, {"acosh", &::acosh, 0.5},
      {"asin", &::asin, 0.25},  {"asin", &::asin, -1.5},    {"asinh", &::asinh, -7.0}, {"atan", &::atan, 1e300},
      {"atanh", &::atanh, 0.3}, {"atanh", &::atanh, 1.0},   {"cos", &::cos, 1e22},    {"cos", &::cos, infinity},
      {"cosh", &::cosh, 800.0}, {"exp", &::exp, 1.0},       {"exp", &::exp, 1000.0},  {"exp", &::exp, -1000.0},
      {"log", &::log, 10.0},    {"log", &::log, 0.0},       {"log", &::log, -1.0},    {"sin", &::sin, 0.5},
      {"sinh", &::sinh, -2.5},  {"sqrt", &::sqrt, 2.0},     {"sqrt", &::sqrt, -1.0},  {"tan", &::tan, 1.5},
      {"tanh", &::tanh, 20.0},  {"trunc", &::trunc, -2.7},  {"trunc", &::trunc, nan},
  };
  for (const UnaryCase& c : unaryCases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ")");
    const auto reference = reinterpret_cast<Unary>(libraryFunction(c.name));
    // Ends the whole test, because the next steps would call through a null pointer.
    ASSERT_NE(reference, nullptr);
    const Outcome ours = outcomeOf(c.function, c.x);
    const Outcome theirs = outcomeOf(reference, c.x);
    EXPECT_TRUE(sameBits(ours.value, theirs.value)) << ours.value << " against " << theirs.value;
    EXPECT_EQ(ours.error, theirs.error);
  }
  struct BinaryCase {
    const char* name;
    Binary function;
    // For example, pow(-8.0, 1.0 / 3) is NaN, as the exponent is not an integer, and pow(10.0,
    // 400.0) overflows.
    double x, y;
  } binaryCases[] = {
      {"atan2", &::atan2, 1.0, -2.0}, {"atan2", &::atan2, -0.0, -1.0}, {"fmod", &::fmod, 7.5, 2.0},
      {"fmod", &::fmod, 1.0, 0.0},    {"pow", &::pow, 2.0, 0.5},       {"pow", &::pow, 0.0, -1.0},
      {"pow", &::pow, -8.0, 1.0 / 3}, {"pow", &::pow, 10.0, 400.0},
  };
  for (const BinaryCase& c : binaryCases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    const auto reference = reinterpret_cast<Binary>(libraryFunction(c.name));
    ASSERT_NE(reference, nullptr);
    const Outcome ours = outcomeOf(c.function, c.x, c.y);
    const Outcome theirs = outcomeOf(reference, c.x, c.y);
    EXPECT_TRUE(sameBits(ours.value, theirs.value)) << ours.value << " against " << theirs.value;
    EXPECT_EQ(ours.error, theirs.error);
  }
  // modf also returns through a pointer, so it fits neither table and is checked against fixed
  // values. The volatile pointer forces a real call. -3.25 splits into -3.0 and -0.25, both exact
  // in binary and both keeping the sign.
  double (*volatile parts)(double, double*) = &::modf;
  double whole = 0;
  EXPECT_EQ(parts(-3.25, &whole), -0.25);
  EXPECT_EQ(whole, -3.0);
}

}  // namespace
