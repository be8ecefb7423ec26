#pragma once
// The keyboard scan buffer: characters a keyboard-type scanner has typed so far. The scanner
// input fills it on its own thread; a placement record empties it on the acquisition thread,
// so a half-typed code never leaks into the next product's record.

#include <mutex>
#include <string>
#include <string_view>

namespace zx {

class ScanBuffer {
  public:
    void Append(std::string_view text);
    // The collected text; the buffer is empty afterwards.
    std::string Take();
    void Clear();
    std::string Text() const;

  private:
    mutable std::mutex mutex_;
    std::string text_;  // guarded by mutex_
};

}  // namespace zx
