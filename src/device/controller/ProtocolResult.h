#pragma once
// Result codes of the controller's object protocol. 0 is success; negative codes come from the
// USB transport and the library below it and are passed on unchanged.

namespace zx::result {

constexpr int kOk = 0;
constexpr int kBadArgument = 1;       // e.g. a key array that is not 11 bytes, too many limit records
constexpr int kBadAnswer = 2;         // wrong answer status, or a checksum that computes to 0
constexpr int kTimeout = 4;           // message wait or diagnostic command not taken in time
constexpr int kNotLinked = 5;
constexpr int kObjectMissing = 9;
constexpr int kNoMessage = 10;
constexpr int kCrcMismatch = 17;
constexpr int kUnexpectedData = 25;
constexpr int kKeepWaiting = 32;      // a message handler's "not for me"
constexpr int kLimitsUnavailable = 33;

// A frame that did not arrive in time, as the transport reports a missing answer.
constexpr int kFrameTimeout = -100;

}  // namespace zx::result
