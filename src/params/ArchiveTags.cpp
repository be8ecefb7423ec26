#include "params/ArchiveTags.h"

#include <stdexcept>
#include <vector>

namespace zx::archive_tags {

namespace {

struct Problem : std::runtime_error {
    explicit Problem(const std::string& text) : std::runtime_error(text) {}
};

// The file ends: what is wrong with a file cut short the reading says.
struct End {};

bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class TagScanner {
  public:
    TagScanner(std::streambuf& buffer, bool hasItemVersion)
        : buffer_(buffer), hasItemVersion_(hasItemVersion) {}

    // From the first element on; the root is open.
    void Run(std::size_t line) {
        line_ = line;
        open_ = {"boost_serialization"};
        for (;;) {
            if (Next() != '<') continue;
            const int c = Peek();
            if (c == '/') {
                Next();
                Close(Name());
                if (open_.empty()) return;
            } else if (c == '?' || c == '!') {
                Fail("元素 " + open_.back() + " 中不应有 <" + static_cast<char>(c) + " 标记");
            } else {
                Open(Name());
            }
        }
    }

  private:
    int Next() {
        const int c = buffer_.sbumpc();
        if (c == std::char_traits<char>::eof()) throw End{};
        if (c == '\n') ++line_;
        return c;
    }
    int Peek() {
        const int c = buffer_.sgetc();
        if (c == std::char_traits<char>::eof()) throw End{};
        return c;
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw Problem("第 " + std::to_string(line_) + " 行：" + what);
    }

    // The name after '<' or "</", up to white space, '/' or '>'.
    std::string Name() {
        std::string name;
        for (int c = Peek(); !IsSpace(c) && c != '/' && c != '>'; c = Peek()) {
            if (name.size() == kMaxNameBytes) Fail("标记名超过 " + std::to_string(kMaxNameBytes) + " 个字符");
            name += static_cast<char>(Next());
        }
        return name;
    }

    void Close(const std::string& name) {
        int c = Next();
        while (IsSpace(c)) c = Next();
        if (c != '>') Fail("结束标记 </" + name + " 格式不正确");
        if (open_.empty()) Fail("结束标记 </" + name + "> 之前没有开始标记");
        if (open_.back() != name) Fail("结束标记 </" + name + "> 与开始标记 <" + open_.back() + "> 不符");
        open_.pop_back();
    }

    void Open(const std::string& name) {
        // The rest of the tag: its attributes, and a '/' before the '>' of an empty element.
        int last = 0;
        for (int c = Next(); c != '>'; c = Next())
            if (!IsSpace(c)) last = c;
        const std::size_t depth = open_.size();  // 0: the root, 1: an element, 2: a part of it
        if (depth >= 3) Fail("元素 " + open_[1] + " 的值中不应有标记 <" + name + ">");
        if (depth == 1) part_ = 0;
        if (depth == 2) {
            const char* expected = part_ == 0                      ? "count"
                                   : part_ == 1 && hasItemVersion_ ? "item_version"
                                                                   : "item";
            if (name != expected)
                Fail("元素 " + open_[1] + " 中应为 <" + expected + ">，而不是 <" + name + ">");
            ++part_;
        }
        if (last != '/') open_.push_back(name);
    }

    std::streambuf& buffer_;
    bool hasItemVersion_;
    std::size_t line_ = 0;
    std::vector<std::string> open_;  // the names of the open elements, the root first
    int part_ = 0;                   // the parts the element read so far holds
};

}  // namespace

std::string Check(std::istream& in, bool hasItemVersion) {
    const std::streampos where = in.tellg();
    if (where == std::streampos(-1)) return {};  // the stream failed: the reading says so
    std::string problem;
    // The lines of the header, for the messages.
    in.seekg(0);
    std::size_t line = 1;
    for (std::streamoff i = 0; i < where; ++i)
        if (in.get() == '\n') ++line;
    try {
        TagScanner(*in.rdbuf(), hasItemVersion).Run(line);
    } catch (const Problem& e) {
        problem = e.what();
    } catch (const End&) {
    }
    in.clear();
    in.seekg(where);
    return problem;
}

}  // namespace zx::archive_tags
