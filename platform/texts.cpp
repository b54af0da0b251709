/*
 * Keeps the process-wide texts record behind a lock-guarded shared pointer. Storing swaps in a new
 * record and loading copies the pointer under the lock. Display copies the record or the defaults
 * and puts the application name where About's NUL sits.
 */
#include "platform/texts.h"

#include <mutex>
#include <utility>

namespace wisp::platform {
namespace {

std::mutex& SlotLock() {
  // Allocated and never deleted, so the lock and the slot stay usable even during static
  // destruction.
  static auto* mu = new std::mutex;
  return *mu;
}

std::shared_ptr<const Texts>& Slot() {
  static auto* slot = new std::shared_ptr<const Texts>;
  return *slot;
}

}  // namespace

const Texts& DefaultTexts() {
  static const Texts* texts = new Texts{
      "OK",
      "Cancel",
      "Open",
      "Save",
      "Select Folder",
      std::string("About ") + '\0',
      "This location can\xE2\x80\x99t be chosen. Choose a folder instead.",
  };
  return *texts;
}

void StoreTexts(std::optional<Texts> texts) {
  std::shared_ptr<const Texts> next;
  // The record is built before the lock is taken, keeping the locked section to a pointer swap.
  if (texts) next = std::make_shared<const Texts>(std::move(*texts));
  std::lock_guard lock(SlotLock());
  // The old record moves into `next`, which is destroyed after the lock is released.
  Slot().swap(next);
}

std::optional<Texts> LoadTexts() {
  std::shared_ptr<const Texts> current;
  {
    std::lock_guard lock(SlotLock());
    current = Slot();
  }
  if (!current) return std::nullopt;
  // The record is copied outside the lock; `current` keeps it alive even if another thread stores
  // a new one meanwhile.
  return *current;
}

Texts TextsForDisplay(std::string_view app_name) {
  Texts texts = LoadTexts().value_or(DefaultTexts());
  size_t nul = texts.About.find('\0');
  if (nul != std::string::npos) texts.About.replace(nul, 1, app_name);
  return texts;
}

}  // namespace wisp::platform
