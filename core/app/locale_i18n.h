#pragma once
// What the locale tracking asks of the localization layer, in one place: tag
// matching and direction, the regional week and clock data, the framework
// catalog's texts and the current-locale hook. Private to core/app.
//
// Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/texts.h"

namespace wisp::locale_i18n {

// The canonical text of a tag or a POSIX locale name; empty when it names no
// language.
std::string Normalize(std::string_view tag);
// "en-XA" and "ar-XB".
bool IsPseudo(std::string_view tag);
// The entry of `supported`, as written there, that serves `preferred` with at
// least high confidence; empty when none does.
std::string Match(const std::vector<std::string>& preferred, const std::vector<std::string>& supported);
// True when the tag's script, given or most likely, is written right to left.
bool Direction(std::string_view tag);
// 0 Sunday … 6 Saturday, and 12 or 24, for a locale.
int64_t FirstWeekday(std::string_view locale);
int64_t HourCycle(std::string_view locale);

// The native dialog words from the framework catalog in `locale`, with a NUL
// character where the application's name goes in `About`.
platform::Texts FrameworkTexts(const std::string& locale);
// Whether the framework catalog has a file for `tag`.
bool FrameworkHasLanguage(const std::string& tag);

// Hands the localization layer the function that yields the current locale.
void SetLocaleFunc(std::string (*fn)());

}  // namespace wisp::locale_i18n
