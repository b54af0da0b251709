#pragma once
// Messages in the brace syntax: literal text, {name} arguments, typed
// arguments ({n, number, percent}, {d, date, short}) and choice arguments
// ({n, plural, offset:1 =0 {nobody} one {# other} other {# others}},
// selectordinal, select), with apostrophe quoting.
//
//   auto msg = WISP_TRY(ParseMessage("{n, plural, one {# file} other {# files}}"));
//   msg.Format("en", {{"n", 3}});   // "3 files"
//
// A Message is immutable once parsed; any thread may format it at once.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "i18n/message_seam.h"

namespace wisp::i18n {

// Node kinds; the numbers are part of the format's description.
enum class NodeKind : uint8_t {
  kText = 0,
  kArg = 1,
  kPound = 2,  // "#" inside a plural case
  kNumber = 3,
  kDate = 4,
  kTime = 5,
  kPlural = 6,
  kSelectOrdinal = 7,
  kSelect = 8,
};

struct MsgCase;

struct Node {
  NodeKind kind = NodeKind::kText;
  std::string text;    // literal text, or the argument name
  std::string style;   // number, date, time only
  int64_t offset = 0;  // plural and selectordinal only
  std::vector<MsgCase> cases;
};

struct MsgCase {
  std::string key;                // category word, select value, or "=" + number as written
  std::optional<Operands> exact;  // for "=" keys
  std::vector<Node> nodes;
};

struct Arg {
  std::string Name;
  std::string Kind;  // "", "number", "date", "time", "plural", "selectordinal", "select"
  bool operator==(const Arg&) const = default;
};

// Where and why a message text failed to parse. Error() is the text of the
// wisp::Error that ParseMessage returns.
struct SyntaxError {
  std::string Message;
  int64_t Offset = 0;
  std::string Err;
  std::string Error() const;
};

// A point in time with the zone it was taken in (offset from UTC). The zone's
// name is kept for date-formatter hooks; the fallback writes only the offset.
struct ZonedTime {
  std::chrono::system_clock::time_point at;
  std::chrono::seconds utcOffset{0};
  std::string zone;
};

// A value that describes itself as text.
class Describable {
 public:
  virtual ~Describable() = default;
  virtual std::string String() const = 0;
};

// One argument value. Integers of every width keep their sign; float and
// double stay apart because each prints as the shortest text that reads back
// at its own width. A value of any other type that can be written to a stream
// is kept as that text ("anything else, in its default textual form").
class Value {
 public:
  struct Other { std::string text; };
  using Storage = std::variant<std::monostate, int64_t, uint64_t, float, double, std::string, bool, ZonedTime, Error,
                               std::shared_ptr<const Describable>, Operands, Other>;

  Value() = default;
  Value(bool v) : v_(v) {}  // NOLINT: implicit on purpose, as are the others
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Value(T v) {  // NOLINT
    if constexpr (std::is_signed_v<T>) v_ = static_cast<int64_t>(v); else v_ = static_cast<uint64_t>(v);
  }
  Value(float v) : v_(v) {}                    // NOLINT
  Value(double v) : v_(v) {}                   // NOLINT
  Value(std::string v) : v_(std::move(v)) {}   // NOLINT
  Value(std::string_view v) : v_(std::string(v)) {}  // NOLINT
  Value(const char* v) : v_(std::string(v ? v : "")) {}  // NOLINT
  Value(ZonedTime v) : v_(std::move(v)) {}     // NOLINT
  Value(Error v) : v_(std::move(v)) {}         // NOLINT
  Value(std::shared_ptr<const Describable> v) : v_(std::move(v)) {}  // NOLINT
  Value(Operands v) : v_(v) {}                 // NOLINT
  Value(Other v) : v_(std::move(v)) {}         // NOLINT
  // Anything else that a stream can print.
  template <class T, std::enable_if_t<!std::is_arithmetic_v<T> && !std::is_convertible_v<T, std::string_view> &&
                                          !std::is_convertible_v<T, std::shared_ptr<const Describable>> &&
                                          std::is_same_v<decltype(std::declval<std::ostream&>() << std::declval<const T&>()),
                                                         std::ostream&>,
                                      int> = 0>
  static Value Of(const T& v) {
    std::ostringstream s;
    s << v;
    return Value(Other{s.str()});
  }

  const Storage& Get() const { return v_; }
  bool IsAbsent() const { return std::holds_alternative<std::monostate>(v_); }

 private:
  Storage v_;
};

using ArgMap = std::unordered_map<std::string, Value>;

// Formats a point in time for a locale: kind is "date", "time" or "datetime".
using DateFormatter = std::string (*)(std::string_view locale, const ZonedTime& t, std::string_view kind,
                                      std::string_view style);
// Installs the date formatter (null removes it). Nothing in the framework
// installs one: without it times are written in RFC 3339.
void SetDateFormatter(DateFormatter f);

class Message {
 public:
  Message() = default;

  const std::string& String() const { return source_; }
  const std::vector<Node>& Nodes() const { return nodes_; }
  // Every argument, nested ones included, once each, in order of first use.
  std::vector<Arg> Args() const;
  // The distinct case keys of every choice argument called `name`.
  std::vector<std::string> Cases(std::string_view name) const;
  // Formats with the plural rules of `locale` ("en" for a pseudo locale).
  std::string Format(std::string_view locale, const ArgMap& args) const;
  // Formats for `locale`, with the plural rules of `pluralLanguage`.
  std::string FormatWith(std::string_view locale, std::string_view pluralLanguage, const ArgMap& args) const;

 private:
  friend Result<Message> ParseMessage(std::string_view text, SyntaxError* syntax);
  std::string source_;
  std::vector<Node> nodes_;
};

// Parses a message text. A syntax error comes back as an Error whose text is
// SyntaxError::Error(); `syntax`, when given, receives its parts.
Result<Message> ParseMessage(std::string_view text, SyntaxError* syntax = nullptr);

// Nesting of case bodies beyond this depth is refused: the parser and the
// formatter recurse once per level.
inline constexpr int kMaxMessageDepth = 32;

}  // namespace wisp::i18n
