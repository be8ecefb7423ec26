#pragma once
// The virtual controller's message FIFO as the message processor T5 hands it out: each message
// starts with its report ID. Like the chip's, it has a fixed depth; on overflow the oldest
// message is lost.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace zx::sim {

using Message = std::vector<std::uint8_t>;

class MessageQueue {
public:
    static constexpr std::size_t kDepth = 32;

    void push(Message message);
    std::optional<Message> pop();
    std::size_t size() const { return messages_.size(); }
    void clear() { messages_.clear(); }

private:
    std::deque<Message> messages_;
};

}  // namespace zx::sim
