#pragma once
// The text around the elements of a Boost.Serialization XML archive, read by hand: the archive's
// own header handling would end the process from its destructor on a file that stops before its
// closing tag. The parameter file and the old program's small archives share it.
//
//   <?xml ...?>                      optional, as is a UTF-8 byte-order mark before it
//   <!DOCTYPE boost_serialization>   optional
//   <boost_serialization signature="serialization::archive" version="N">
//   ... elements ...
//   </boost_serialization>

#include <istream>
#include <stdexcept>
#include <string>

namespace zx::archive_envelope {

// What is wrong with the envelope, for the operator (UTF-8).
struct Malformed : std::runtime_error {
    explicit Malformed(const std::string& problem) : std::runtime_error(problem) {}
};

// Reads everything up to the end of the root's start tag and returns the archive version;
// throws Malformed when the text does not begin like an archive.
unsigned ReadHeader(std::istream& in);

// Whether nothing but the closing root tag (and white space) follows.
bool OnlyClosingTagFollows(std::istream& in);

}  // namespace zx::archive_envelope
