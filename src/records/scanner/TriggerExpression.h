#pragma once
// The scanner's text-match trigger: a regular expression in Perl syntax, searched for anywhere
// in the collected text. An expression that does not compile never matches; its error text is
// kept for whoever wants to show it (the settings dialog refuses such an expression).

#include <boost/regex.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zx {

class TriggerExpression {
  public:
    explicit TriggerExpression(const std::string& expression);

    const std::string& Source() const { return source_; }
    bool Valid() const { return regex_.has_value(); }
    // "\r\n错误的正则表达式:" followed by the parser's message; empty for a valid expression.
    const std::string& Error() const { return error_; }
    // A match anywhere in `text`; never for an invalid expression.
    bool FoundIn(std::string_view text) const;

  private:
    std::string source_;
    std::optional<boost::regex> regex_;
    std::string error_;
};

}  // namespace zx
