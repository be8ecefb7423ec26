// A file cannot make the station allocate what it does not hold: announced dimensions are
// bounded, and values are kept only as they are read. Every allocation of the test program is
// counted while a hostile file is read.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "CaseNames.h"
#include "params/ParameterFile.h"

namespace {

// Set only around the read under test, so allocations made by the test's own setup are not
// counted.
std::atomic<bool> g_counting{false};
// Largest single request and sum of all requests while counting; frees are not subtracted, so
// these are sizes asked for, not memory held at once.
std::atomic<std::size_t> g_largest{0};
std::atomic<std::size_t> g_total{0};

}  // namespace

// Replaces the program-wide allocator, so every new expression, in the test and in the reader,
// passes through the counters.
void* operator new(std::size_t size) {
    if (g_counting) {
        g_total += size;
        std::size_t largest = g_largest;
        // The compare-and-swap raises g_largest only when this request is larger; a failed
        // exchange reloads the current value into largest and retries, so concurrent allocations
        // cannot lower it.
        while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
        }
    }
    // A zero-byte request still needs a distinct non-null pointer, so at least one byte is asked
    // of malloc.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Both delete forms release through free, matching the malloc in operator new.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace zx::test {
namespace {

// A case is printed by its own name.
template <class Case>
requires requires(const Case& c) {
    c.name;
}
// Found by gtest through argument lookup, so a case shows its name instead of the struct's raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The count is the number of values given; only the first element carries the class attributes, as
// the archive library writes them.
std::string Element(const std::string& name, std::initializer_list<long long> values, bool first = false) {
    std::string text = "<" + name + (first ? " class_id=\"0\" tracking_level=\"0\" version=\"0\"" : "") +
                       ">\n\t<count>" + std::to_string(values.size()) +
                       "</count>\n\t<item_version>0</item_version>\n";
    for (long long v : values) text += "\t<item>" + std::to_string(v) + "</item>\n";
    return text + "</" + name + ">\n";
}

// A file whose samples announce `samples` × `rows` × 32 values and then hold `rowsWritten` rows.
std::string HostileFile(long long samples, long long rows, int rowsWritten) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
        "<boost_serialization signature=\"serialization::archive\" version=\"14\">\n";
    text += Element("VERSION", {1, 3, 0, 27}, true);
    text += Element("PANEL", {0, 0, 32, 52, 96, 28000, 19000});
    text += Element("KEY", {0, 0, 0, 0, 0, 0, 0, 0});
    text += Element("CONFIG", {0, 0});
    text += Element(
        "MARK", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4,  0, 0, 0, 0, 5,  0, 0, 0, 0,
                 6, 0, 0, 0, 0, 7, 0, 0, 0, 0, 8, 0, 0, 0, 0, 9, 0, 0, 0, 0, 10, 0, 0, 0, 0, 11, 0, 0, 0, 0});
    text += Element("TESTMODE", {1, 0});
    text += Element("PANELCTL", {3, 0, 30000, 1, 20000, 1, 5000, 1, 402, 1, 4000, 1});
    text += Element("ADJACRNYARRYEXT", {0, 0});
    // The dimensions announce samples × rows × 32 values, while only rowsWritten rows of 32
    // follow, so the file holds far less than it announces.
    text += Element("OFFSETMODERAWDATAARRYDIMS", {samples, rows, 32});
    for (int i = 0; i < rowsWritten; ++i)
        text += Element("OFFSETMODERAWDATAARRY",
                        {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32});
    return text + "</boost_serialization>\n\n";
}

struct Hostile {
    const char* name;
    long long samples;
    long long rows;
    int rowsWritten;
};

class HostileDimensionsTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileDimensionsTest, AllocateOnlyWhatTheFileHolds) {
    QTemporaryDir folder;
    const std::filesystem::path path = std::filesystem::path(folder.path().toStdString()) / "hostile.xml";
    std::ofstream(path, std::ios::binary)
        << HostileFile(GetParam().samples, GetParam().rows, GetParam().rowsWritten);
    // The file is written and the counters reset before counting starts, so only ReadParameterFile
    // itself is measured.
    g_largest = 0;
    g_total = 0;
    g_counting = true;
    const ParameterFileRead read = ReadParameterFile(path);
    g_counting = false;
    EXPECT_EQ(read.status, ParameterFileRead::Status::Refused);
    // Every case must be refused with no single request reaching 1 MiB and under 16 MiB requested
    // in total.
    EXPECT_LT(g_largest.load(), 1u << 20);
    EXPECT_LT(g_total.load(), 16u << 20);
}

// 2147483647 samples exceed the 0–65535 bound; 65535 × 65535 × 32 is within bounds per dimension
// but would be about 137 billion values with no rows written; 60000 × 52 rows are announced and
// only 100 follow.
INSTANTIATE_TEST_SUITE_P(Files, HostileDimensionsTest,
                         ::testing::Values(Hostile{"DimensionOfTwoToThe31", 2147483647, 52, 3},
                                           Hostile{"LargestAllowedDimensionsWithoutRows", 65535, 65535, 0},
                                           Hostile{"ManySamplesAnnouncedFewWritten", 60000, 52, 100}),
                         CaseName());

}  // namespace
}  // namespace zx::test
