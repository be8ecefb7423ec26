// The nesting bound of the JSON files a simulated run reads.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sim/BoundedJson.h"

namespace zx::sim {
namespace {

// `levels` containers inside each other, objects ({"k": …}) or arrays ([…]).
std::string Nested(int levels, bool objects) {
    // With levels 2 and objects it builds {"k":{"k":1}}; with arrays it builds [[1]]. The value 1
    // sits at depth `levels`.
    std::string text;
    for (int i = 0; i < levels; ++i) text += objects ? "{\"k\":" : "[";
    text += "1";
    for (int i = 0; i < levels; ++i) text += objects ? "}" : "]";
    return text;
}

struct DepthCase {
    const char* name;
    std::string text;
    bool accepted;
};

class NestingBound : public ::testing::TestWithParam<DepthCase> {};

// A refusal must be a std::runtime_error whose text names the 64-level bound. Any other exception
// type escapes the catch and fails the test.
TEST_P(NestingBound, AcceptsUpToTheBoundAndRefusesDeeper) {
    std::istringstream in(GetParam().text);
    if (GetParam().accepted) {
        EXPECT_NO_THROW(ParseBoundedJson(in));
    } else {
        try {
            ParseBoundedJson(in);
            FAIL() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("nested deeper than 64 levels"), std::string::npos)
                << e.what();
        }
    }
}

// The cases bracket kMaxJsonDepth from both sides for both container kinds. In the
// shallow-document case the object and the "b" array add two levels, so the nested arrays reach
// kMaxJsonDepth + 2. Depth therefore counts from the document root. A million unclosed brackets
// must be refused by the depth check, not by some other error.
INSTANTIATE_TEST_SUITE_P(
    Depths, NestingBound,
    ::testing::Values(DepthCase{"ObjectsAtTheBound", Nested(kMaxJsonDepth, true), true},
                      DepthCase{"ArraysAtTheBound", Nested(kMaxJsonDepth, false), true},
                      DepthCase{"ObjectsOneDeeper", Nested(kMaxJsonDepth + 1, true), false},
                      DepthCase{"ArraysOneDeeper", Nested(kMaxJsonDepth + 1, false), false},
                      DepthCase{"TenThousandLevels", Nested(10000, true), false},
                      DepthCase{"DeepInsideAShallowDocument",
                                "{\"a\": 1, \"b\": [2, " + Nested(kMaxJsonDepth, false) + "]}", false},
                      DepthCase{"UnclosedMillionBrackets", std::string(1000000, '['), false}),
    [](const ::testing::TestParamInfo<DepthCase>& row) { return std::string(row.param.name); });

// Input cut off after a key must also surface as std::runtime_error.
TEST(BoundedJson, MalformedInputIsARuntimeError) {
    std::istringstream in("{\"a\": ");
    EXPECT_THROW(ParseBoundedJson(in), std::runtime_error);
}

}  // namespace
}  // namespace zx::sim
