#pragma once
// The words that native dialogs and the about item show, and the one process-wide
// slot that holds the current record. The core publishes a fresh record whenever
// the resolved locale changes; a backend reads the slot each time it builds a
// dialog or the about item, and gets the English defaults while it is empty.
//
// Any thread: the slot is read and written as a whole record under its own lock.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wisp::platform {

struct Texts {
  std::string OK;
  std::string Cancel;
  std::string Open;
  std::string Save;
  std::string SelectFolder;
  std::string About;  // holds one NUL character where the application's name goes
  std::string NotAFolder;
  bool operator==(const Texts&) const = default;
};

// The English words used while the slot is empty.
const Texts& DefaultTexts();

// Replaces the record in the slot; none empties it.
void StoreTexts(std::optional<Texts> texts);
// The record in the slot, or none.
std::optional<Texts> LoadTexts();

// What a backend shows: the slot's record or the defaults, with the first NUL
// character of `About` replaced by `app_name`.
Texts TextsForDisplay(std::string_view app_name);

}  // namespace wisp::platform
