#pragma once
// Readable names for the cases of parameterised tests, made from a case's own text, so that
// CTest lists "Arguments/CommandLineTest.ChoosesRunModeAndOptions/recover_simulate" rather
// than an index or a byte dump. GoogleTest allows letters, digits and underscores only.

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace zx::test {

// The words of `text` joined by underscores: runs of ASCII letters and digits, "equals" for
// '=', "minus" glued to the number a '-' stands before; everything else only separates.
// An empty text is "Empty".
inline std::string NameFromText(std::string_view text) {
    const auto alnum = [](char c) { return static_cast<unsigned char>(c) < 0x80 && std::isalnum(c) != 0; };
    std::vector<std::string> words;
    std::string word;
    const auto endWord = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (alnum(c)) {
            word += c;
            continue;
        }
        endWord();
        if (c == '=') words.emplace_back("equals");
        const bool numberFollows =
            i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0;
        if (c == '-' && numberFollows) word = "minus";
    }
    endWord();
    std::string name;
    for (const std::string& w : words) name += (name.empty() ? "" : "_") + w;
    return name.empty() ? "Empty" : name;
}

// Names each case of a table by its `name` field, made readable as above.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& row) const {
        return NameFromText(row.param.name);
    }
};

}  // namespace zx::test
