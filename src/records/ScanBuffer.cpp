/*
 * Every method holds the mutex for its whole body, so the scanner thread's appends and the
 * acquisition thread's takes or clears never interleave.
 */
#include "records/ScanBuffer.h"

#include <utility>

namespace zx {

void ScanBuffer::Append(std::string_view text) {
    std::lock_guard lock(mutex_);
    text_.append(text);
}

std::optional<std::string> ScanBuffer::AppendCharacter(char character, std::size_t limit,
                                                       const std::function<bool(std::string_view)>& fires) {
    std::lock_guard lock(mutex_);
    text_.push_back(character);
    // With limit 3, a fourth character empties the buffer, that character included, so `fires`
    // then sees empty text.
    if (text_.size() > limit) text_.clear();
    if (!fires(text_)) return std::nullopt;
    return std::exchange(text_, std::string());
}

std::string ScanBuffer::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(text_, std::string());
}

void ScanBuffer::Clear() {
    std::lock_guard lock(mutex_);
    text_.clear();
}

std::string ScanBuffer::Text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

}  // namespace zx
