#pragma once
// "抓取当前帧数据": the raw readings of the current frame as a comma-separated matrix, one line
// per X line and one field per Y line, saved in a file the operator chose.

#include <filesystem>
#include <string>
#include <system_error>

#include "grid/GridTypes.h"

namespace zx {

// `raw` and `status` are the grid's snapshot [y][x]; `frameYCount` × `frameXCount` the extents
// of the last frame. Lines and fields cover the smaller extents of the two. A field holds the
// reading of a panel or key node that is not 0, and is empty otherwise. Lines end with LF.
std::string FrameCaptureText(const grid::IntMatrix& raw, const grid::StatusMatrix& status, int frameYCount,
                             int frameXCount);

// Writes `text` with CR LF line ends as the whole of `path`: a file that exists is replaced (the
// operator has confirmed that), and kept as it was when the new one cannot be written. Nothing
// is written for an empty text. The path is used as chosen: file names are case-sensitive here.
std::error_code SaveFrameCapture(const std::filesystem::path& path, const std::string& text);

}  // namespace zx
