#include "records/scanner/TriggerExpression.h"

namespace zx {

namespace {
const char* const kInvalidExpression = "\r\n错误的正则表达式:";
}  // namespace

TriggerExpression::TriggerExpression(const std::string& expression) : source_(expression) {
    try {
        regex_.emplace(expression, boost::regex::perl);
    } catch (const boost::regex_error& e) {
        error_ = std::string(kInvalidExpression) + e.what();
    }
}

bool TriggerExpression::FoundIn(std::string_view text) const {
    if (!regex_) return false;
    try {
        return boost::regex_search(text.begin(), text.end(), *regex_);
    } catch (const std::runtime_error&) {
        // An expression too complex for the text (Boost's match limits): no trigger.
        return false;
    }
}

}  // namespace zx
