#pragma once
// UTF-8 is the text of the whole program; UTF-16 appears only at Win32 calls.
//
// Any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace wisp {

// Decodes one code point at `text[*pos]` and advances *pos. An invalid or
// truncated sequence yields U+FFFD and advances by one byte (as Go does).
char32_t DecodeUTF8(std::string_view text, size_t* pos, bool* valid = nullptr);
void AppendUTF8(std::string& out, char32_t cp);

bool IsValidUTF8(std::string_view text);
// The text with every invalid byte sequence replaced by U+FFFD.
std::string SanitizeUTF8(std::string_view text);

// Conversions for Win32 calls. Invalid input becomes U+FFFD, never an error.
std::u16string ToUTF16(std::string_view text);
std::string FromUTF16(std::u16string_view text);
#ifdef _WIN32
std::wstring ToWide(std::string_view text);
std::string FromWide(std::wstring_view text);
#endif

}  // namespace wisp
