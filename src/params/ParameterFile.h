#pragma once
// The parameter file: one panel type's whole test set-up, exchanged between stations on every
// system. It is a Boost.Serialization XML archive of archive version 14:
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
//   <!DOCTYPE boost_serialization>
//   <boost_serialization signature="serialization::archive" version="14">
//   <VERSION class_id="0" tracking_level="0" version="0">
//   	<count>4</count>
//   	<item_version>0</item_version>
//   	<item>1</item>
//   	...
//   </VERSION>
//   <PANEL>
//   ...
//   </boost_serialization>
//   (an empty line)
//
// Every element is a sequence of 32-bit integers written as a vector (count, item_version 0,
// one item per value); only the first carries the class attributes. The 22 elements follow in
// the order of kParameterFileElements; each repeated element (a matrix row) follows its
// dimension element and is absent when the first dimension is 0.
//
// The reader reads the elements in order, whatever they are called, and checks everything
// before it hands anything back: the archive's header, every element's count against the fixed
// count or its dimension element, the ranges of the area and mark fields. Dimensions are
// bounded before anything is allocated, and nothing grows beyond what the file really holds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "params/ParameterSet.h"
#include "params/ProgramVersion.h"

namespace zx {

inline constexpr std::array<const char*, 22> kParameterFileElements{
    "VERSION",
    "PANEL",
    "KEY",
    "CONFIG",
    "MARK",
    "TESTMODE",
    "PANELCTL",
    "ADJACRNYARRYEXT",
    "ADJACRNYARRY",
    "OFFSETMODERAWDATAARRYDIMS",
    "OFFSETMODERAWDATAARRY",
    "OFFSETMODERAWDATAAVGDIMS",
    "OFFSETMODERAWDATAAVG",
    "OFFSETMODERAWDATAUPPERDIMS",
    "OFFSETMODERAWDATAUPPER",
    "OFFSETMODERAWDATALOWERDIMS",
    "OFFSETMODERAWDATALOWER",
    "OFFSETMODESAMPLELISTDIMS",
    "OFFSETMODESAMPLELIST",
    "OFFSETMODEPARALISTDIMS",
    "OFFSETMODEPARALIST",
    "OFFSETMODEOTHERPARA",
};

// The largest dimension a file may announce, and the largest file the station reads.
inline constexpr std::int64_t kMaxParameterDimension = 65535;
inline constexpr std::uintmax_t kMaxParameterFileBytes = 256u * 1024u * 1024u;

// The whole file as the station writes it.
std::string ParameterFileText(const ParameterSet& set, const ProgramVersion& version = kProgramVersion);

struct ParameterFileContents {
    ProgramVersion version;
    // The values of the file. The configuration byte holds CONFIG's two values (each cut to two
    // bits) in bits 0–3 and 0 elsewhere; the panel area is enabled.
    ParameterSet set;
    // Per mark: whether the file's group for it begins with its own number. Only those groups
    // are taken (their values are in set.marks); the other marks keep what the station has.
    std::array<bool, kMarkCount> markTaken{};
};

struct ParameterFileRead {
    enum class Status {
        Ok,            // contents holds the whole file
        NewerVersion,  // written by a newer program: contents.version only
        Refused,       // cannot be read, is not a parameter file or is damaged: see problem
    };
    Status status = Status::Refused;
    std::string problem;  // for the operator: what is wrong and where (UTF-8)
    ParameterFileContents contents;
};

// Reads and checks the whole file for a program of version `program`.
ParameterFileRead ReadParameterFile(const std::filesystem::path& file,
                                    const ProgramVersion& program = kProgramVersion);

// The station's configuration byte and marks once a file's contents are taken: bits 0–3 of the
// byte from the file, its other bits kept; the marks whose group was taken get TYPE, ENABLE, X
// and Y from the file (byte 1 bits 0–1 kept), the others stay.
void TakeConfigurationAndMarks(const ParameterFileContents& file, ConfigurationByte& configuration,
                               MarkSettings& marks);

}  // namespace zx
