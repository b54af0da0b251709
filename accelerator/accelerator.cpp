/*
 * Turns accelerator text into a modifier mask and a canonical key name, and renders a result back
 * as canonical or Windows menu text. Parse walks the pieces split by ForEachPiece twice: first
 * only to find a blank piece, then to trim each one, fold modifier words to ASCII through
 * FoldASCII and ModifierBit, and pass the last piece to KeyOf. Case mapping goes through MapCase
 * over the case tables, with an ASCII shortcut in Lower and Upper. All tables are constant and no
 * call keeps state.
 */
#include "accelerator/accelerator.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "accelerator/case_table.h"
#include "base/quote.h"
#include "base/utf.h"

namespace wisp::accelerator {

namespace {

// Binary search for the last range that starts at or before c, so the tables must be sorted by
// first. Only code points a whole number of strides past first are mapped: with first 10, stride 2
// and delta 1, c = 14 gives 15 while c = 15 is returned unchanged.
char32_t MapCase(char32_t c, const internal::CaseRange* begin, const internal::CaseRange* end) {
  // The last range that starts at or before c; ranges never interleave.
  auto it = std::upper_bound(begin, end, c, [](char32_t v, const internal::CaseRange& r) { return v < r.first; });
  if (it == begin) return c;
  --it;
  // A code point past the range's last member, or lying between strided members, has no mapping.
  if (c > it->last || (c - it->first) % it->stride != 0) return c;
  return static_cast<char32_t>(static_cast<int32_t>(c) + it->delta);
}

char32_t Lower(char32_t c) {
  // ASCII letters differ from their other case by exactly 32 ('A' is 65, 'a' is 97), so no table
  // search is needed.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return MapCase(c, std::begin(internal::kLowerRanges), std::end(internal::kLowerRanges));
}

char32_t Upper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return MapCase(c, std::begin(internal::kUpperRanges), std::end(internal::kUpperRanges));
}

// Unicode White_Space: what a piece is trimmed of.
bool IsSpace(char32_t c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Returns a view into s; a multi-byte sequence is decoded only when the byte at an edge is not
// ASCII.
std::string_view TrimSpace(std::string_view s) {
  while (!s.empty()) {
    if (static_cast<unsigned char>(s.front()) < 0x80) {
      if (!IsSpace(static_cast<unsigned char>(s.front()))) break;
      s.remove_prefix(1);
      continue;
    }
    size_t pos = 0;
    if (!IsSpace(DecodeUTF8(s, &pos))) break;
    s.remove_prefix(pos);
  }
  while (!s.empty()) {
    if (static_cast<unsigned char>(s.back()) < 0x80) {
      if (!IsSpace(static_cast<unsigned char>(s.back()))) break;
      s.remove_suffix(1);
      continue;
    }
    // Step back to the start of the last sequence (at most 4 bytes).
    size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    // Continuation bytes look like 10xxxxxx: for an ideographic space (E3 80 80) at the end, start
    // moves back two bytes to E3.
    size_t pos = start;
    bool valid = false;
    char32_t c = DecodeUTF8(s, &pos, &valid);
    // A malformed tail, or a sequence that ends before the last byte, stops trimming instead of
    // cutting bytes that are not one whole space.
    if (!valid || pos != s.size() || !IsSpace(c)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

// A piece lowered to ASCII for matching words and key names, or false when it
// cannot match any (too long, or a character that does not lower to ASCII).
// The longest word is "mediaprevioustrack".
constexpr size_t kMaxWord = 24;
struct Folded {
  std::array<char, kMaxWord> buf;
  size_t size = 0;
  std::string_view view() const { return {buf.data(), size}; }
};

// out->size is reset first, so a Folded can be reused. Fails on the first code point whose lower
// case is not ASCII, or on a 25th character; the length check comes before the write, so buf is
// never written past its end.
bool FoldASCII(std::string_view piece, Folded* out) {
  out->size = 0;
  for (size_t pos = 0; pos < piece.size();) {
    char32_t c;
    if (static_cast<unsigned char>(piece[pos]) < 0x80) {
      c = static_cast<unsigned char>(piece[pos++]);
    } else {
      c = DecodeUTF8(piece, &pos);
    }
    c = Lower(c);
    if (c >= 0x80 || out->size == kMaxWord) return false;
    out->buf[out->size++] = static_cast<char>(c);
  }
  return true;
}

struct Word {
  std::string_view written;
  std::string_view canonical;
};

// Searched linearly with the folded word, so every written form is lower-case; several spellings
// share one canonical key, and "plus" gives "+".
constexpr Word kNamedKeys[] = {
    {"plus", "+"},
    {"space", "Space"},
    {"tab", "Tab"},
    {"capslock", "CapsLock"},
    {"numlock", "NumLock"},
    {"scrolllock", "ScrollLock"},
    {"backspace", "Backspace"},
    {"delete", "Delete"},
    {"del", "Delete"},
    {"insert", "Insert"},
    {"ins", "Insert"},
    {"return", "Enter"},
    {"enter", "Enter"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "PageUp"},
    {"pagedown", "PageDown"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"volumeup", "VolumeUp"},
    {"volumedown", "VolumeDown"},
    {"volumemute", "VolumeMute"},
    {"medianexttrack", "MediaNextTrack"},
    {"mediaprevioustrack", "MediaPreviousTrack"},
    {"mediastop", "MediaStop"},
    {"mediaplaypause", "MediaPlayPause"},
    {"printscreen", "PrintScreen"},
    {"numdec", "NumDec"},
    {"numadd", "NumAdd"},
    {"numsub", "NumSub"},
    {"nummult", "NumMult"},
    {"numdiv", "NumDiv"},
};

// 0 when `word` is not a modifier; kCmdOrCtrl for the platform-dependent one.
constexpr uint8_t kCmdOrCtrl = 0x80;
// Expects a word already folded to lower-case ASCII. kCmdOrCtrl lies outside the four Modifier
// bits so Parse can tell it apart and resolve it by platform.
uint8_t ModifierBit(std::string_view word) {
  static constexpr std::pair<std::string_view, uint8_t> kWords[] = {
      {"alt", kAlt},     {"altgr", kAlt},         {"option", kAlt},
      {"ctrl", kCtrl},   {"control", kCtrl},      {"shift", kShift},
      {"cmd", kSuper},   {"command", kSuper},     {"win", kSuper},
      {"meta", kSuper},  {"super", kSuper},       {"cmdorctrl", kCmdOrCtrl},
      {"commandorcontrol", kCmdOrCtrl},
  };
  for (const auto& [w, bit] : kWords)
    if (w == word) return bit;
  return 0;
}

// The canonical key of a piece, or false.
bool KeyOf(std::string_view piece, std::string* key) {
  size_t pos = 0;
  char32_t first = DecodeUTF8(piece, &pos);
  // Any single character is its own key, lower-cased but not folded to ASCII: "Ä" gives "ä", "A"
  // gives "a", "+" stays "+".
  if (pos == piece.size()) {  // exactly one code point
    key->clear();
    AppendUTF8(*key, Lower(first));
    return true;
  }
  Folded f;
  if (!FoldASCII(piece, &f)) return false;
  std::string_view w = f.view();
  for (const auto& k : kNamedKeys) {
    if (k.written == w) {
      key->assign(k.canonical);
      return true;
    }
  }
  // F1..F24, no leading zeros.
  if (w.size() >= 2 && w.size() <= 3 && w[0] == 'f' && w[1] >= '1' && w[1] <= '9') {
    // Requiring w[1] in 1..9 rejects "f0" and "f01"; "f12" gives n = 12 and the key "F12", and
    // "f25" fails the bound below.
    int n = w[1] - '0';
    if (w.size() == 3) {
      if (w[2] < '0' || w[2] > '9') return false;
      n = n * 10 + (w[2] - '0');
    }
    if (n > 24) return false;
    key->assign("F");
    key->append(w.substr(1));
    return true;
  }
  if (w.size() == 4 && w.substr(0, 3) == "num" && w[3] >= '0' && w[3] <= '9') {
    key->assign("Num");
    key->push_back(w[3]);
    return true;
  }
  return false;
}

// The pieces of a text: split at every "+", where a trailing "++" gives the
// one piece "+" (and so does the text "+" alone). Calls fn(piece, isLast)
// with each untrimmed piece until fn returns false.
template <class Fn>
void ForEachPiece(std::string_view text, Fn fn) {
  if (text == "+") {
    fn(text, true);
    return;
  }
  // A trailing "++" is a separator plus the key "+": "Ctrl++" gives the piece "Ctrl" and then the
  // last piece "+". For "++" the body is empty, so its only body piece is blank.
  bool plusKey = text.size() >= 2 && text.substr(text.size() - 2) == "++";
  std::string_view body = plusKey ? text.substr(0, text.size() - 2) : text;
  for (size_t from = 0;;) {
    size_t at = body.find('+', from);
    bool last = at == std::string_view::npos;
    // While a "+" key follows, no body piece is reported as last.
    if (!fn(body.substr(from, last ? std::string_view::npos : at - from), last && !plusKey)) return;
    if (last) break;
    from = at + 1;
  }
  if (plusKey) fn(text.substr(text.size() - 1), true);
}

}  // namespace

Result<Accelerator> Parse(std::string_view text, std::string_view platform) {
  if (TrimSpace(text).empty()) return Error("accelerator: empty accelerator", ErrKind::kInvalid);

  bool blank = false;
  // First pass: the lambda stores whether the piece is blank and stops at the first blank one, so
  // a blank anywhere is reported before an unknown modifier that precedes it.
  ForEachPiece(text, [&](std::string_view piece, bool) { return !(blank = TrimSpace(piece).empty()); });
  if (blank) return Error("accelerator: invalid accelerator " + GoQuote(text), ErrKind::kInvalid);

  const bool apple = platform == "darwin" || platform == "ios";
  Accelerator acc;
  std::string_view unknownModifier, keyPiece;
  // Second pass: no piece is blank after trimming, so unknownModifier stays empty only when every
  // modifier was known and keyPiece was reached.
  ForEachPiece(text, [&](std::string_view piece, bool last) {
    piece = TrimSpace(piece);
    if (last) {
      keyPiece = piece;
      return false;
    }
    Folded f;
    uint8_t bit = FoldASCII(piece, &f) ? ModifierBit(f.view()) : 0;
    if (bit == 0) {
      unknownModifier = piece;
      return false;
    }
    // OR-ing collapses repeats and synonyms: "Ctrl+Ctrl+Control+x" has only kCtrl.
    acc.modifiers |= bit == kCmdOrCtrl ? uint8_t(apple ? kSuper : kCtrl) : bit;
    return true;
  });
  if (!unknownModifier.empty())
    return Error("accelerator: unknown modifier " + GoQuote(unknownModifier) + " in " + GoQuote(text),
                 ErrKind::kInvalid);
  // The plain key error becomes the cause of the returned one, so Cause() gives "unknown key ..."
  // without the prefix or the full text.
  if (!KeyOf(keyPiece, &acc.key)) {
    Error unknown("unknown key " + GoQuote(keyPiece), ErrKind::kInvalid);
    std::string wrapped = "accelerator: " + unknown.Text() + " in " + GoQuote(text);
    return Error(std::move(wrapped), std::move(unknown), ErrKind::kInvalid);
  }
  return acc;
}

namespace {

// Only a one-code-point key is case-mapped; named keys such as "PageUp" are appended as they are,
// and a character without an upper-case mapping stays unchanged.
void AppendKeyText(std::string& out, std::string_view key, bool upper) {
  size_t pos = 0;
  char32_t c = DecodeUTF8(key, &pos);
  if (pos == key.size()) {
    AppendUTF8(out, upper ? Upper(c) : c);
  } else {
    out.append(key);
  }
}

}  // namespace

// Fixed modifier order and already canonical keys make equal results give equal text; since the
// text never contains CmdOrCtrl, reparsing it gives the same result on any platform.
std::string CanonicalText(const Accelerator& acc) {
  std::string out;
  if (acc.modifiers & kCtrl) out += "Ctrl+";
  if (acc.modifiers & kAlt) out += "Alt+";
  if (acc.modifiers & kShift) out += "Shift+";
  if (acc.modifiers & kSuper) out += "Super+";
  if (acc.key == "+") {
    out += "Plus";
  } else {
    AppendKeyText(out, acc.key, false);
  }
  return out;
}

std::string MenuText(const Accelerator& acc) {
  std::string out;
  if (acc.modifiers & kCtrl) out += "Ctrl+";
  if (acc.modifiers & kAlt) out += "Alt+";
  if (acc.modifiers & kShift) out += "Shift+";
  if (acc.modifiers & kSuper) out += "Win+";
  AppendKeyText(out, acc.key, true);
  return out;
}

std::string MenuTextOf(std::string_view text) {
  if (text.empty()) return {};
  // Parsed for windows, so CmdOrCtrl shows as Ctrl; any parse error shows as an empty string.
  auto acc = Parse(text, "windows");
  return acc.ok() ? MenuText(*acc) : std::string();
}

}  // namespace wisp::accelerator
