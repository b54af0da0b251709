#pragma once
// The one error value of the framework, and the format helper that builds them.
//
// An Error carries the exact text a caller may match, a kind that survives
// wrapping, and an optional cause (the wrapped error). `Is(kind)` walks the
// cause chain, so a caller can ask "was this, somewhere inside, a cancellation?"
// whatever text was put around it. Errors are immutable and cheap to copy.
//
// Any thread.

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace wisp {

enum class ErrKind {
  kOther,
  kUnsupported,       // "not supported on this platform"
  kLoopStopped,       // "wisp: the event loop has stopped"
  kWindowDestroyed,   // "wisp: window has been destroyed"
  kCanceled,
  kEOF,
  kNotFound,
  kExists,
  kInvalid,
};

class [[nodiscard]] Error {
 public:
  explicit Error(std::string text, ErrKind kind = ErrKind::kOther) : text_(std::move(text)), kind_(kind) {}
  // Wraps `cause`: the new text stands alone, the cause stays reachable for Is().
  Error(std::string text, Error cause, ErrKind kind = ErrKind::kOther)
      : text_(std::move(text)), kind_(kind), cause_(std::make_shared<const Error>(std::move(cause))) {}

  const std::string& Text() const { return text_; }
  ErrKind Kind() const { return kind_; }
  const Error* Cause() const { return cause_.get(); }

  // True when this error or any error in its cause chain has `kind`.
  bool Is(ErrKind kind) const;
  // True when this error or any error in its cause chain has exactly `text`.
  bool Is(std::string_view text) const;

 private:
  std::string text_;
  ErrKind kind_;
  std::shared_ptr<const Error> cause_;
};

// Joins two errors the way errors.Join does: the texts on separate lines.
Error JoinErrors(const Error& first, const Error& second);

// The error a backend returns for an operation it does not offer.
Error Unsupported();
inline constexpr std::string_view kUnsupportedText = "not supported on this platform";

// Formats `format`, replacing each "{}" with the next argument. An Error
// argument is written as its text and, when it is the last argument, becomes
// the cause of the result (what %w does). "{{" and "}}" stand for braces.
template <class... Args>
Error Errorf(std::string_view format, const Args&... args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args);

namespace internal {

inline void AppendArg(std::string& out, const std::string& v) { out += v; }
inline void AppendArg(std::string& out, std::string_view v) { out.append(v); }
inline void AppendArg(std::string& out, const char* v) { out += v ? v : "(null)"; }
inline void AppendArg(std::string& out, char v) { out += v; }
inline void AppendArg(std::string& out, bool v) { out += v ? "true" : "false"; }
inline void AppendArg(std::string& out, const Error& v) { out += v.Text(); }
template <class T>
void AppendArg(std::string& out, const T& v) {
  if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
    out += std::to_string(v);
  } else {
    std::ostringstream s;
    s << v;
    out += s.str();
  }
}

void FormatInto(std::string& out, std::string_view format, const std::string* args, size_t count);

}  // namespace internal

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  std::string rendered[sizeof...(Args) + 1];
  size_t i = 0;
  ((internal::AppendArg(rendered[i++], args)), ...);
  std::string out;
  internal::FormatInto(out, format, rendered, sizeof...(Args));
  return out;
}

template <class... Args>
Error Errorf(std::string_view format, const Args&... args) {
  std::string text = Format(format, args...);
  if constexpr (sizeof...(Args) > 0) {
    using Last = std::decay_t<std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>>;
    if constexpr (std::is_same_v<Last, Error>) {
      const Error& cause = std::get<sizeof...(Args) - 1>(std::tie(args...));
      return Error(std::move(text), cause, cause.Kind());
    }
  }
  return Error(std::move(text));
}

}  // namespace wisp
