#pragma once
// The short tone that tells the operator a record was taken.

namespace zx {

class RecordTone {
  public:
    virtual ~RecordTone() = default;
    // 1000 Hz for 100 ms. Must return quickly: the record's sender waits for it.
    virtual void Sound() = 0;
};

}  // namespace zx
