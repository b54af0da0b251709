#pragma once
// Result<T>: a value or an Error, never neither. Result<void> succeeds with `return {};`.
//
//   Result<Config> LoadConfig(const fs::path& path) {
//     auto text = WISP_TRY(ReadAppFile(path));
//     return ParseConfig(text);
//   }

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <variant>

#include "base/error.h"

namespace wisp {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}   // NOLINT: implicit on purpose
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                                              !std::is_same_v<std::decay_t<U>, Error> &&
                                              !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& Value() & { assert(ok()); return std::get<0>(v_); }
  const T& Value() const& { assert(ok()); return std::get<0>(v_); }
  T TakeValue() && { assert(ok()); return std::move(std::get<0>(v_)); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }

  const Error& Err() const { assert(!ok()); return std::get<1>(v_); }
  Error TakeError() && { assert(!ok()); return std::move(std::get<1>(v_)); }

  T ValueOr(T fallback) const& { return ok() ? std::get<0>(v_) : std::move(fallback); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : err_(std::move(error)) {}  // NOLINT

  bool ok() const { return !err_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& Err() const { assert(!ok()); return *err_; }
  Error TakeError() && { assert(!ok()); return std::move(*err_); }
  void TakeValue() && {}

 private:
  std::optional<Error> err_;
};

using Status = Result<void>;

// Stops the program with a message: for programming errors only.
[[noreturn]] void Fatal(const std::string& message);

}  // namespace wisp

// Returns the error of `expr` from the enclosing function, else yields its value.
// Use it in a statement of its own, never inside a braced initializer: a return
// out of a statement expression there skips the destructors of the members
// already built (GCC), and the sanitizer build reports the leak.
#define WISP_TRY(expr)                                         \
  __extension__({                                              \
    auto wisp_try_result_ = (expr);                            \
    if (!wisp_try_result_.ok())                                \
      return std::move(wisp_try_result_).TakeError();          \
    std::move(wisp_try_result_).TakeValue();                   \
  })

// For failures that are impossible or fatal: stops the program with the error's text.
#define WISP_MUST(expr)                                        \
  __extension__({                                              \
    auto wisp_must_result_ = (expr);                           \
    if (!wisp_must_result_.ok())                               \
      ::wisp::Fatal(wisp_must_result_.Err().Text());           \
    std::move(wisp_must_result_).TakeValue();                  \
  })
