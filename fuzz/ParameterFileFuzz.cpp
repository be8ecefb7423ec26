// A parameter file as anything may have left it (another program, a copy cut short, a hand
// edit): it is read whole or refused with a message, and a file that was read is written back
// as text that reads as the same set.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "params/ParameterFile.h"

namespace {

zx::ParameterFileRead ReadBytes(const std::string& bytes) {
    const std::filesystem::path file = zx::fuzz::ScratchFolder() / "panel.xml";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return zx::ReadParameterFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zx::ParameterFileRead read = ReadBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (read.status == zx::ParameterFileRead::Status::Refused && read.problem.empty()) std::abort();
    if (read.status != zx::ParameterFileRead::Status::Ok) return 0;
    const zx::ParameterFileRead again = ReadBytes(zx::ParameterFileText(read.contents.set));
    if (again.status != zx::ParameterFileRead::Status::Ok || !(again.contents.set == read.contents.set))
        std::abort();
    return 0;
}
