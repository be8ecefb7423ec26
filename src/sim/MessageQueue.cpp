/*
 * push drops the oldest message once 32 are held. pop returns nothing when the queue is empty.
 */
#include "sim/MessageQueue.h"

namespace zx::sim {

void MessageQueue::push(Message message) {
    if (messages_.size() == kDepth) messages_.pop_front();
    messages_.push_back(std::move(message));
}

std::optional<Message> MessageQueue::pop() {
    if (messages_.empty()) return std::nullopt;
    Message front = std::move(messages_.front());
    messages_.pop_front();
    return front;
}

}  // namespace zx::sim
