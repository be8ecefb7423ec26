#pragma once
// The keyboard scan buffer: characters a keyboard-type scanner has typed so far. The scanner
// input fills it on its own thread; a placement record empties it on the acquisition thread,
// so a half-typed code never leaks into the next product's record.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zx {

class ScanBuffer {
  public:
    void Append(std::string_view text);
    // Appends one character, empties a buffer that is then longer than `limit`, and when
    // `fires` holds for the text, returns it and empties the buffer: all under one lock, so no
    // other thread's character or emptying falls between the append and the test.
    std::optional<std::string> AppendCharacter(char character, std::size_t limit,
                                               const std::function<bool(std::string_view)>& fires);
    // The collected text; the buffer is empty afterwards.
    std::string Take();
    void Clear();
    std::string Text() const;

  private:
    mutable std::mutex mutex_;
    std::string text_;  // guarded by mutex_
};

}  // namespace zx
