#pragma once
// One configuration object of the controller as a tuning dialog edits it: its first bytes read
// as they are, and written back followed by the backup to non-volatile memory. The caller keeps
// acquisition stopped around each call (one request at a time on the link).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zx {

class ObjectProtocol;

class TuningObject {
  public:
    // The dialog knows the first `bytes` bytes of object `type`.
    TuningObject(ObjectProtocol& protocol, std::uint8_t type, std::size_t bytes);

    // Reads the bytes the dialog knows into `image` (resized to them; fewer when the object is
    // smaller): 0 or the protocol's code (9 when the controller has no such object).
    int Read(std::vector<std::uint8_t>& image);
    // Writes as many bytes of `image` as the object holds, then the backup: 0 or the code of the
    // step that failed (nothing is backed up after a failed write).
    int WriteWithBackUp(std::span<const std::uint8_t> image);

    // The operator's texts for a failed read or write, with the code.
    std::string ReadFailure(int code) const;
    std::string WriteFailure(int code) const;

  private:
    ObjectProtocol& protocol_;
    std::uint8_t type_;
    std::size_t bytes_;
};

}  // namespace zx
