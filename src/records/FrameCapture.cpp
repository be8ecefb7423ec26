/*
 * Turns the grid's snapshot into comma-separated text, with one line per X column and one field
 * per Y row, and saves it whole with CR LF line ends through ReplaceFile.
 */
#include "records/FrameCapture.h"

#include <algorithm>

#include "params/FileReplace.h"
#include "records/RecordBytes.h"

namespace zx {

std::string FrameCaptureText(const grid::IntMatrix& raw, const grid::StatusMatrix& status, int frameYCount,
                             int frameXCount) {
    // Clamped to both matrices so indexing stays inside them; for example, a frame of 40 rows over
    // 32-row matrices yields 32 fields per line.
    const int rows =
        std::min({frameYCount, static_cast<int>(raw.shape()[0]), static_cast<int>(status.shape()[0])});
    const int columns =
        std::min({frameXCount, static_cast<int>(raw.shape()[1]), static_cast<int>(status.shape()[1])});
    std::string text;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (y > 0) text += ',';
            // Only panel or key nodes with a nonzero reading print a value; every other cell
            // leaves an empty field between its commas.
            const bool node = (status[y][x] & (grid::NS_TOUCH | grid::NS_KEY)) != 0;
            if (node && raw[y][x] != 0) text += std::to_string(raw[y][x]);
        }
        text += '\n';
    }
    return text;
}

std::error_code SaveFrameCapture(const std::filesystem::path& path, const std::string& text) {
    if (text.empty()) return {};
    return ReplaceFile(path, WithCrLf(text));
}

}  // namespace zx
