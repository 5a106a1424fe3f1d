// Carrying a failure up. `TRY(expr)` evaluates an expected value: on failure the enclosing
// function returns its error at once (converted to the function's own error type, as
// `std::unexpected` converts), otherwise the whole expression is the value, moved out (an
// expected held by name is moved from). It
// replaces the three lines of
//
//   auto probe = probe_media(path);
//   if (!probe) return std::unexpected(probe.error());
//   use(*probe);
//
// with `use(TRY(probe_media(path)))`. The enclosing function must return a `std::expected`.
// `TRY_MAP(expr, map)` is the same for a failure that changes on its way up: the error is handed
// to `map` (a function, or a lambda, of the error; called only on failure) and what it gives is
// returned, as in `auto root = TRY_MAP(projects_root(), invalid_request_error)`.
// Written as a GNU statement expression (GCC and Clang), the one form that can both return from
// the caller and yield a value; `__extension__` keeps it quiet under -Wpedantic.
#pragma once

#include <expected>  // IWYU pragma: export
#include <utility>   // IWYU pragma: export

// Each use names its own result (`__COUNTER__`), so a TRY inside another's expression shadows
// nothing.
#define TRY(expression) ZORVIK_TRY_NAMED_(expression, ZORVIK_TRY_CONCAT_(zorvik_try_, __COUNTER__))
#define ZORVIK_TRY_CONCAT_(a, b) ZORVIK_TRY_CONCAT2_(a, b)
#define ZORVIK_TRY_CONCAT2_(a, b) a##b
#define ZORVIK_TRY_NAMED_(expression, result)            \
  __extension__({                                        \
    auto&& result = (expression);                        \
    if (!result) {                                       \
      return std::unexpected(std::move(result).error()); \
    }                                                    \
    *std::move(result);                                  \
  })

#define TRY_MAP(expression, ...) \
  ZORVIK_TRY_MAP_NAMED_(expression, ZORVIK_TRY_CONCAT_(zorvik_try_, __COUNTER__), __VA_ARGS__)
#define ZORVIK_TRY_MAP_NAMED_(expression, result, ...)                  \
  __extension__({                                                       \
    auto&& result = (expression);                                       \
    if (!result) {                                                      \
      return std::unexpected((__VA_ARGS__)(std::move(result).error())); \
    }                                                                   \
    *std::move(result);                                                 \
  })
