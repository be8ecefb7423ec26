#pragma once
// The highest record number the record files of a folder already carry, so that a station never
// numbers a new record at or below it, whatever its settings store says (a store that could not
// be written, a fresh one, one restored from a backup).
//
// Read from what is cheap to read at every start: the names of the separate-file records in
// TestLog (those the name pattern gives a number, "{测试计数}") and the last record of the newest
// daily file (its "[测试计数序列]" section).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zx {

std::optional<std::int64_t> HighestRecordedNumber(const std::filesystem::path& folder,
                                                  std::string_view namePattern);

}  // namespace zx
