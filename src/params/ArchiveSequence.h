#pragma once
// One element of an XML archive holding a vector, in the shape the archive gives it: <count>,
// <item_version>, then one <item> per value. The parameter file's elements are vectors of 32-bit
// integers; the old program's small archives also hold vectors of doubles and of wide strings
// (UTF-8 text in the file).
//
// Writing goes through a type saved with class information and never tracked, so the archive
// puts class_id="0" tracking_level="0" version="0" on the first element of a file and no
// attributes on the others, as every station's files have it. Reading takes any attributes and
// checks the count against what the caller expects before it reads a single value.

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/level.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <climits>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zx::parameter_file {

struct IntSequenceOut {
    std::span<const std::int32_t> values;

    template <class Archive>
    void serialize(Archive& archive, unsigned int /*version*/) {
        const boost::serialization::collection_size_type count(values.size());
        archive << boost::serialization::make_nvp("count", count);
        const boost::serialization::item_version_type itemVersion(0);
        archive << boost::serialization::make_nvp("item_version", itemVersion);
        for (std::int32_t value : values) archive << boost::serialization::make_nvp("item", value);
    }
};

// The element announces a count other than the one expected.
struct CountMismatch : std::runtime_error {
    CountMismatch(std::int64_t announcedCount, std::int64_t expectedCount)
        : std::runtime_error("count mismatch"), announced(announcedCount), expected(expectedCount) {}
    std::int64_t announced;
    std::int64_t expected;
};

// A value that does not fit in 32 bits.
struct ValueOutOfRange : std::runtime_error {
    explicit ValueOutOfRange(std::int64_t read) : std::runtime_error("value out of range"), value(read) {}
    std::int64_t value;
};

// `expected` for an element whose count the caller takes as it comes (up to its limit).
inline constexpr std::int64_t kAnyCount = -1;

template <class Archive>
void ReadItem(Archive& archive, std::vector<std::int32_t>& out) {
    std::int64_t value = 0;
    archive >> boost::serialization::make_nvp("item", value);
    if (value < INT32_MIN || value > INT32_MAX) throw ValueOutOfRange(value);
    out.push_back(static_cast<std::int32_t>(value));
}

template <class Archive>
void ReadItem(Archive& archive, std::vector<double>& out) {
    double value = 0.0;
    archive >> boost::serialization::make_nvp("item", value);
    out.push_back(value);
}

// A wide string as the archive writes it, UTF-8; taken as bytes, so that the reading never
// depends on the process's C locale.
template <class Archive>
void ReadItem(Archive& archive, std::vector<std::string>& out) {
    std::string value;
    archive >> boost::serialization::make_nvp("item", value);
    out.push_back(std::move(value));
}

// Appends the element's values to `out`; throws CountMismatch when its count is not `expected`
// or, for kAnyCount, is negative or above `limit` (before any value is read), ValueOutOfRange
// for an integer beyond 32 bits, the archive's own exceptions when the element is not well
// formed. `out` grows only with the values really read.
template <class Value>
struct SequenceIn {
    std::vector<Value>& out;
    std::int64_t expected;
    bool hasItemVersion;  // archives of library version 4 and later write it
    std::int64_t limit = INT32_MAX;

    template <class Archive>
    void serialize(Archive& archive, unsigned int /*version*/) {
        std::int64_t count = -1;
        archive >> boost::serialization::make_nvp("count", count);
        if (expected == kAnyCount ? count < 0 || count > limit : count != expected)
            throw CountMismatch(count, expected == kAnyCount ? limit : expected);
        if (hasItemVersion) {
            std::int64_t itemVersion = 0;
            archive >> boost::serialization::make_nvp("item_version", itemVersion);
        }
        for (std::int64_t i = 0; i < count; ++i) ReadItem(archive, out);
    }
};

using IntSequenceIn = SequenceIn<std::int32_t>;

}  // namespace zx::parameter_file

BOOST_CLASS_IMPLEMENTATION(zx::parameter_file::IntSequenceOut, boost::serialization::object_class_info)
BOOST_CLASS_TRACKING(zx::parameter_file::IntSequenceOut, boost::serialization::track_never)
BOOST_CLASS_IMPLEMENTATION(zx::parameter_file::SequenceIn<std::int32_t>,
                           boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(zx::parameter_file::SequenceIn<std::int32_t>, boost::serialization::track_never)
BOOST_CLASS_IMPLEMENTATION(zx::parameter_file::SequenceIn<double>, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(zx::parameter_file::SequenceIn<double>, boost::serialization::track_never)
BOOST_CLASS_IMPLEMENTATION(zx::parameter_file::SequenceIn<std::string>,
                           boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(zx::parameter_file::SequenceIn<std::string>, boost::serialization::track_never)
