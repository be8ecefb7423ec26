/*
 * Wraps ObjectProtocol for one object type. Each call takes the link for its duration, asks the
 * object's size, and limits the transfer to both the bytes the caller knows and the object's real
 * size.
 */
#include "app/tuning/TuningObject.h"

#include <algorithm>

#include "device/controller/ObjectProtocol.h"
#include "device/controller/ProtocolResult.h"

namespace zx {

TuningObject::TuningObject(ObjectProtocol& protocol, std::uint8_t type, std::size_t bytes)
    : protocol_(protocol), type_(type), bytes_(bytes) {}

int TuningObject::Read(std::vector<std::uint8_t>& image) {
    // The link is held until return, which covers both the size query and the transfer.
    const auto link = protocol_.TakeLink();
    const int size = protocol_.ObjectSize(type_);
    // A size of 0 or less means the object is missing; the image is cleared so that no earlier
    // bytes remain.
    if (size <= 0) {
        image.clear();
        return result::kObjectMissing;
    }
    // Example: bytes_ 50 and an object of 40 give 40 zeroed bytes for ReadObject to fill.
    image.assign(std::min(bytes_, static_cast<std::size_t>(size)), 0);
    return protocol_.ReadObject(type_, 0, 0, image);
}

int TuningObject::WriteWithBackUp(std::span<const std::uint8_t> image) {
    const auto link = protocol_.TakeLink();
    const int size = protocol_.ObjectSize(type_);
    if (size <= 0) return result::kObjectMissing;
    const auto count = std::min(image.size(), static_cast<std::size_t>(size));
    // The backup is requested only after the write returns 0.
    if (const int rc = protocol_.WriteObject(type_, 0, 0, image.first(count)); rc != 0) return rc;
    return protocol_.BackUp();
}

std::string TuningObject::ReadFailure(int code) const {
    return "读取控制器对象 T" + std::to_string(type_) + " 失败（代码 " + std::to_string(code) +
           "），设置无法修改。";
}

std::string TuningObject::WriteFailure(int code) const {
    return "写入控制器对象 T" + std::to_string(type_) + " 失败（代码 " + std::to_string(code) +
           "），控制器的设置可能未保存。";
}

}  // namespace zx
