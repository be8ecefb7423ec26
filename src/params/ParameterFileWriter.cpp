// Writing the parameter file: the header of an archive of version 14 by hand (the archive
// library of the day would write its own, newer version), then the 22 elements through the
// archive itself, which gives them its layout: each element at the start of a line, its
// children one tab in.

#include <sstream>
#include <vector>

#include "params/ArchiveSequence.h"
#include "params/ParameterFile.h"

namespace zx {

namespace {

constexpr const char* kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
    "<!DOCTYPE boost_serialization>\n"
    "<boost_serialization signature=\"serialization::archive\" version=\"14\">\n";
constexpr const char* kTrailer = "</boost_serialization>\n";

class ElementWriter {
public:
    explicit ElementWriter(boost::archive::xml_oarchive& archive) : archive_(archive) {}

    void Write(std::span<const std::int32_t> values) {
        parameter_file::IntSequenceOut element{values};
        archive_ << boost::serialization::make_nvp(kParameterFileElements[next_], element);
    }
    void Write(std::initializer_list<std::int32_t> values) {
        Write(std::span(values.begin(), values.size()));
    }
    void Next() { ++next_; }

    // A dimension element and the rows that follow it, for an array of any rank whose rows are
    // its last dimension.
    template <class Array>
    void WriteArray(const Array& array) {
        std::vector<std::int32_t> dimensions;
        std::size_t rows = 1;
        for (std::size_t d = 0; d < Array::dimensionality; ++d) {
            dimensions.push_back(static_cast<std::int32_t>(array.shape()[d]));
            if (d + 1 < Array::dimensionality) rows *= array.shape()[d];
        }
        const std::size_t columns = array.shape()[Array::dimensionality - 1];
        Write(dimensions);
        Next();
        for (std::size_t row = 0; row < rows; ++row) Write(std::span(array.data() + row * columns, columns));
        Next();
    }

private:
    boost::archive::xml_oarchive& archive_;
    std::size_t next_ = 0;
};

std::vector<std::int32_t> AreaValues(const AreaSetting& area, bool withEnable) {
    std::vector<std::int32_t> values{area.XORIGN, area.YORIGN, area.XSIZE, area.YSIZE, area.GAIN};
    if (withEnable) values.push_back(area.ENABLE);
    values.push_back(area.THRESUPPER);
    values.push_back(area.THRESLOWER);
    return values;
}

std::vector<std::int32_t> MarkValues(const MarkSettings& marks) {
    std::vector<std::int32_t> values;
    for (int i = 0; i < kMarkCount; ++i) {
        const MarkSetting& mark = marks[static_cast<std::size_t>(i)];
        values.insert(values.end(), {i, mark.TYPE(), mark.ENABLE(), mark.X(), mark.Y()});
    }
    return values;
}

void WriteElements(boost::archive::xml_oarchive& archive, const ParameterSet& set,
                   const ProgramVersion& version) {
    const ScreenLimitSettings& s = set.screenLimits;
    const SampleLimitSet& samples = set.sampleLimits;
    ElementWriter out(archive);
    out.Write({version.major, version.minor, version.build, version.revision});
    out.Next();
    out.Write(AreaValues(set.panel, false));
    out.Next();
    out.Write(AreaValues(set.key, true));
    out.Next();
    out.Write({set.configuration.UICOLORMODE(), set.configuration.TESTMODE()});
    out.Next();
    out.Write(MarkValues(set.marks));
    out.Next();
    out.Write({static_cast<std::int32_t>(set.testMode), 0});
    out.Next();
    out.Write({s.ViewMode, s.ScreenThresholdEnable, s.RawdataMax, s.RawdataMaxEnable, s.RawdataMin,
               s.RawdataMinEnable, s.RawdataRange, s.RawdataRangeEnable, s.RawdataVariance,
               s.RawdataVarianceEnable, s.RawdataRangeDiscardVariance, s.RawdataRangeDiscardVarianceEnable});
    out.Next();
    out.WriteArray(set.adjacentPercent);
    out.WriteArray(samples.samples);
    out.WriteArray(samples.average);
    out.WriteArray(samples.upper);
    out.WriteArray(samples.lower);
    out.WriteArray(samples.sampleList);
    out.WriteArray(samples.parameterList);
    out.Write({samples.limitMode, samples.percent, samples.upperOffset, samples.lowerOffset});
}

}  // namespace

std::string ParameterFileText(const ParameterSet& set, const ProgramVersion& version) {
    std::ostringstream text;
    text << kHeader;
    {
        boost::archive::xml_oarchive archive(text, boost::archive::no_header | boost::archive::no_codecvt);
        WriteElements(archive, set, version);
        // Before the archive ends: it closes its stream with a line end of its own, the empty
        // last line of every archive.
        text << kTrailer;
    }
    return std::move(text).str();
}

}  // namespace zx
