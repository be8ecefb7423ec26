#pragma once
// The tags of a Boost.Serialization XML archive, checked before the archive library reads it.
// The library (1.74) compares a closing tag with the name it expects by reading the expected
// name as far as the closing tag is long: a longer tag makes it read past the end of that name.
// The check lets through only archives in which every tag the library compares is the one it
// expects:
//
//   - every closing tag closes the element opened last; no tag name is longer than 64 bytes;
//   - an element below the root holds the parts of its sequence only, in their order: <count>,
//     <item_version> (archives of version 4 and later), then the <item>s; a value holds no tags.
//
// A file that ends before its root's closing tag passes: the reading says where it ends.

#include <istream>
#include <string>

namespace zx::archive_tags {

inline constexpr std::size_t kMaxNameBytes = 64;

// What is wrong with the tags of the archive `in` holds, for the operator (UTF-8, with the
// line); empty when nothing is. `in` stands after the root's start tag (ArchiveEnvelope's
// ReadHeader), where the archive library begins; the check reads to the root's closing tag and
// leaves `in` where it was.
std::string Check(std::istream& in, bool hasItemVersion);

}  // namespace zx::archive_tags
