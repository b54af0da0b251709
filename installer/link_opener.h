#pragma once
// What the installer needs of the desktop shell: opening a link in the user's
// default handler. The framework's shell service provides it; tests record.

#include <string>

#include "base/result.h"

namespace wisp::installer {

struct LinkOpener {
  virtual ~LinkOpener() = default;
  virtual Status OpenExternal(const std::string& url) = 0;
};

}  // namespace wisp::installer
