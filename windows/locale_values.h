#pragma once
// How the locale settings Windows reports become the contract's values. Pure
// logic (no <windows.h>), tested natively; windows/app_controller.cpp makes
// the calls.
//
// Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wisp::windows {

// LOCALE_IFIRSTDAYOFWEEK counts 0 Monday … 6 Sunday; the contract counts 0
// Sunday … 6 Saturday. Anything but one digit 0-6 is unreadable: -1.
int64_t WeekdayFromLocaleInfo(std::u16string_view value);

// LOCALE_STIMEFORMAT: the first "h" (12) or "H" (24) outside text quoted with
// apostrophes decides; 0 when there is none. Two apostrophes in a row stand for
// one literal apostrophe, which toggling twice already gives.
int64_t HourCycleFromTimeFormat(std::u16string_view format);

// The tags of a NUL-separated list (as GetUserPreferredUILanguages writes it,
// ending at the first empty entry), as UTF-8.
std::vector<std::string> SplitLanguageList(std::u16string_view list);

// The NUL-separated, double-NUL-terminated list SetProcessPreferredUILanguages
// takes; empty tags are left out.
std::u16string JoinLanguageList(const std::vector<std::string>& tags);

}  // namespace wisp::windows
