// The event catalogue against the event table of docs/headless.md: a production line reads
// that table to parse the station's output, so every event and field the program can write
// must be there, and nothing the program never writes.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/StationEventCatalogue.h"

namespace zx {
// Test names and messages show the event's name.
void PrintTo(const CataloguedEvent& event, std::ostream* out) {
    *out << event.name;
}
}  // namespace zx

namespace {

using FieldSet = std::set<std::string>;

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream in(row);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) cells.push_back(cell);
    return cells;
}

// The `quoted` names of a cell, leaving out what stands in parentheses (explanations).
std::vector<std::string> QuotedNames(const std::string& cell) {
    std::vector<std::string> names;
    int depth = 0;
    bool inName = false;
    std::string name;
    for (char c : cell) {
        if (inName) {
            if (c == '`') {
                if (depth == 0) names.push_back(name);
                inName = false;
            } else {
                name += c;
            }
        } else if (c == '`') {
            inName = true;
            name.clear();
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    return names;
}

// The table "| event | fields | when |" below "## Events": event name -> its fields.
std::map<std::string, FieldSet> DocumentedEvents() {
    std::ifstream in(ZX_DOCS_DIR "/headless.md");
    std::map<std::string, FieldSet> events;
    std::string line;
    bool inSection = false, inTable = false;
    while (std::getline(in, line)) {
        if (line.starts_with("## ")) inSection = line == "## Events";
        if (!inSection) continue;
        if (line.starts_with("| event | fields |")) {
            inTable = true;
            continue;
        }
        if (!inTable || line.starts_with("|---")) continue;
        if (!line.starts_with("|")) break;  // the end of the table
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() < 2) continue;
        const std::vector<std::string> name = QuotedNames(cells[0]);
        if (name.size() != 1) continue;
        const std::vector<std::string> fields = QuotedNames(cells[1]);
        events[name.front()] = FieldSet(fields.begin(), fields.end());
    }
    return events;
}

FieldSet CataloguedFieldSet(const zx::CataloguedEvent& event) {
    FieldSet fields;
    for (std::string_view field : zx::CataloguedFields(event)) fields.emplace(field);
    return fields;
}

class CataloguedEventDocumentation : public testing::TestWithParam<zx::CataloguedEvent> {};

TEST_P(CataloguedEventDocumentation, ListsTheEventWithExactlyItsFields) {
    const zx::CataloguedEvent& event = GetParam();
    const auto documented = DocumentedEvents();
    const auto entry = documented.find(std::string(event.name));
    ASSERT_NE(entry, documented.end()) << "docs/headless.md does not list the event " << event.name;
    EXPECT_EQ(entry->second, CataloguedFieldSet(event)) << "fields of " << event.name;
}

INSTANTIATE_TEST_SUITE_P(StationEvents, CataloguedEventDocumentation,
                         testing::ValuesIn(zx::kStationEventCatalogue),
                         [](const testing::TestParamInfo<zx::CataloguedEvent>& param) {
                             return std::string(param.param.name);
                         });

TEST(StationEventDocumentation, ListsNoEventTheStationNeverWrites) {
    const auto documented = DocumentedEvents();
    ASSERT_FALSE(documented.empty()) << "no event table found in docs/headless.md";
    for (const auto& [name, fields] : documented) {
        EXPECT_TRUE(zx::IsCataloguedEvent(name)) << "docs/headless.md lists " << name;
    }
}

// The catalogue's own shape: one entry per event, each field once, names a parser can take.
TEST(StationEventCatalogue, NamesEachEventAndFieldOnce) {
    std::set<std::string_view> names;
    for (const zx::CataloguedEvent& event : zx::kStationEventCatalogue) {
        EXPECT_TRUE(names.insert(event.name).second) << event.name << " is listed twice";
        const std::vector<std::string_view> fields = zx::CataloguedFields(event);
        EXPECT_EQ(CataloguedFieldSet(event).size(), fields.size()) << event.name << " lists a field twice";
        for (std::string_view field : fields) {
            EXPECT_FALSE(field.empty()) << event.name << " has an empty field name";
            EXPECT_NE(field, "event") << event.name;
        }
    }
}

}  // namespace
