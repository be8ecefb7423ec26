#pragma once
// Reads test records back from record files (GBK text, CR LF, each record a run of "[label]"
// sections ending in a line of 88 dashes), so that the history of a record folder, from this
// station or any other on the line, can go into the records database.
//
// What a file does not hold stays unknown: a record without a counter section has counter -1,
// without a time section the file's modification time; an imported record is settled, with test
// mode 0, trigger 0 and no failing nodes (a record file does not say why a node failed). The
// readings come from the raw-data section (0 for nodes it leaves empty); without it there are none.

#include <filesystem>
#include <string>
#include <vector>

#include "records/RecordRow.h"

namespace zx {

struct RecordFileContents {
    std::vector<RecordRow> rows;
    std::string problem;  // why the file is not a record file; empty when it is one
};

RecordFileContents ReadRecordFile(const std::filesystem::path& file, const std::string& station);

// The record files below `folder`: every regular *.csv file, in name order.
std::vector<std::filesystem::path> RecordFilesIn(const std::filesystem::path& folder);

}  // namespace zx
