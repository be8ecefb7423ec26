/*
 * Keeps the release history as a compile-time table and formats the two version lines of the About
 * window. ReleaseHistory returns a view of that static table, which lives for the whole program,
 * so callers may keep the span.
 */
#include "tools/AboutTexts.h"

#include <array>
#include <cstdio>

namespace zx {

namespace {

// The size must equal the number of entries: too large a size would leave trailing entries zeroed
// with null texts, too small would not compile. A new release goes at the end, numbered one
// higher, with the size raised by one.
constexpr std::array<ReleaseEntry, 38> kReleases{{
    {1, "2017.04.04", "1.0.0.1", "Initial release."},
    {2, "2017.04.20", "1.0.0.2", "Fixed the grid header numbering."},
    {3, "2017.05.9", "1.0.0.3", "Added the buzzer output switch."},
    {4, "2017.06.15", "1.0.0.4", "Added the key area settings."},
    {5, "2017.07.3", "1.0.0.5", "Faster frame reading."},
    {6, "2017.08.22", "1.0.1.6", "Added the test record log."},
    {7, "2017.09.30", "1.0.1.7", "Fixed a crash on controller removal."},
    {8, "2017.11.2", "1.1.0.8", "Added the sample limit test."},
    {9, "2017.12.18", "1.1.0.9", "Sample limits in percent or offset mode."},
    {10, "2018.01.25", "1.1.0.10", "Added the parameter file."},
    {11, "2018.03.6", "1.1.0.11", "Import of earlier parameter sets."},
    {12, "2018.04.17", "1.1.1.12", "Added the keyboard-type barcode scanner."},
    {13, "2018.05.28", "1.1.1.13", "Added the COM-port barcode scanner."},
    {14, "2018.07.9", "1.1.1.14", "Record file names from a pattern."},
    {15, "2018.08.20", "1.1.2.15", "Added the adjacent-node test."},
    {16, "2018.09.29", "1.1.2.16", "Adjacent-node percentages per node."},
    {17, "2018.11.12", "1.2.0.17", "Added the screen statistics limits."},
    {18, "2018.12.24", "1.2.0.18", "Statistics text in the status bar."},
    {19, "2019.02.18", "1.2.0.19", "Added the placement trigger."},
    {20, "2019.03.28", "1.2.0.20", "Stable frame count for the buzzer."},
    {21, "2019.05.6", "1.2.1.21", "Added the gain dialog."},
    {22, "2019.06.17", "1.2.1.22", "Added the single-layer sensor settings."},
    {23, "2019.07.29", "1.2.1.23", "Added the tester self-test."},
    {24, "2019.09.9", "1.2.1.24", "Repair advice in the self-test."},
    {25, "2019.10.8", "1.2.2.25", "Added the generation switch and recovery."},
    {26, "2019.11.19", "1.2.2.26", "Fixed the short-line marks."},
    {27, "2020.01.6", "1.2.2.27", "Added the difference mode."},
    {28, "2020.03.16", "1.2.3.28", "Numbering from 1 in the grid headers."},
    {29, "2020.05.11", "1.2.3.29", "Added the frame capture."},
    {30, "2020.07.20", "1.2.3.30", "Added the online update check."},
    {31, "2020.09.7", "1.2.4.31", "Added the tutorial videos to the help menu."},
    {32, "2020.11.23", "1.2.4.32", "Node marks for the adjacent-node test."},
    {33, "2021.01.18", "1.2.4.33", "Single-node limits dialog."},
    {34, "2021.04.12", "1.3.0.22", "Tester bridge of the new generation."},
    {35, "2021.06.28", "1.3.0.23", "Replug countdown after a removal."},
    {36, "2021.09.13", "1.3.0.24", "Faster connection start-up."},
    {37, "2021.11.29", "1.3.0.26", "Fixed the record counter."},
    {38, "2022.02.18", "1.3.0.27", "Changed file format to .csv"},
}};

}  // namespace

std::string FirmwareVersionText(std::uint8_t versionByte, std::uint8_t build) {
    // 16 bytes hold the longest result, "15.15.FF", with its terminator.
    char text[16];
    // Example: versionByte 0x31 and build 0x07 give "3.1.07"; %02X always writes two uppercase hex
    // digits.
    std::snprintf(text, sizeof text, "%u.%u.%02X", static_cast<unsigned>(versionByte >> 4),
                  static_cast<unsigned>(versionByte & 0x0F), static_cast<unsigned>(build));
    return text;
}

std::string ProgramVersionText(const ProgramVersion& version) {
    // 48 bytes fit four ints of up to 11 characters each, three dots and the terminator.
    char text[48];
    // Only minor and revision are masked; major and build print in full, sign included.
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", version.major, version.minor & 0xFF, version.build,
                  version.revision & 0xFF);
    return text;
}

std::span<const ReleaseEntry> ReleaseHistory() {
    // The span refers to the static table, not a copy.
    return kReleases;
}

}  // namespace zx
