/*
 * Turns raw locale strings from Windows into contract values and back: a weekday renumbered to
 * count from Sunday, the clock a time format uses, and NUL-separated language lists split into
 * UTF-8 tags or joined from them.
 */
#include "windows/locale_values.h"

#include "base/utf.h"

namespace wisp::windows {

int64_t WeekdayFromLocaleInfo(std::u16string_view value) {
  if (value.size() != 1 || value[0] < u'0' || value[0] > u'6') return -1;
  // Adding one modulo 7 moves Sunday from 6 to 0: "6" gives (6+1)%7 = 0, and "0" (Monday) gives 1.
  return (value[0] - u'0' + 1) % 7;
}

int64_t HourCycleFromTimeFormat(std::u16string_view format) {
  bool quoted = false;
  for (char16_t c : format) {
    if (c == u'\'') {
      quoted = !quoted;
    } else if (!quoted && c == u'h') {
      return 12;
    } else if (!quoted && c == u'H') {
      return 24;
    }
  }
  return 0;
}

std::vector<std::string> SplitLanguageList(std::u16string_view list) {
  std::vector<std::string> tags;
  while (!list.empty()) {
    size_t end = list.find(u'\0');
    std::u16string_view tag = list.substr(0, end);
    if (tag.empty()) break;
    tags.push_back(FromUTF16(tag));
    if (end == std::u16string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return tags;
}

std::u16string JoinLanguageList(const std::vector<std::string>& tags) {
  std::u16string out;
  for (const auto& tag : tags) {
    if (tag.empty()) continue;
    out += ToUTF16(tag);
    out += u'\0';
  }
  out += u'\0';
  if (out.size() == 1) out += u'\0';  // an empty list is still double-NUL terminated
  return out;
}

}  // namespace wisp::windows
