#include "notation.h"

#include <cctype>
#include <vector>

#include "failure.h"

namespace permgen {

std::string TypeShape::kind() const {
  if (kinds.count("any")) return "any";
  if (kinds.empty()) return "null";
  if (kinds.size() > 1) return "mixed";
  return *kinds.begin();
}

namespace {

// One member of a union as read: its TypeScript text and its kind.
struct Member {
  std::string ts, kind;
};

class Reader {
 public:
  Reader(const std::string& text, const std::set<std::string>& names, const std::string& where)
      : s_(text), names_(names), where_(where) {}

  TypeShape whole(bool argument) {
    TypeShape out;
    std::vector<Member> members = union_members();
    for (std::size_t k = 0; k < members.size(); ++k) {
      out.ts += (k ? " | " : "") + members[k].ts;
      if (members[k].kind == "null") out.nullable = true;
      else out.kinds.insert(members[k].kind);
    }
    if (argument && peek('?')) {
      ++i_;
      out.optional = true;
    }
    skip();
    if (i_ != s_.size()) bad("unexpected text");
    return out;
  }

 private:
  [[noreturn]] void bad(const std::string& why) {
    fail(where_ + ": " + why + " at " + std::to_string(i_) + " of type \"" + s_ + "\"");
  }
  void skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  bool peek(char ch) {
    skip();
    return i_ < s_.size() && s_[i_] == ch;
  }
  void expect(char ch) {
    if (!peek(ch)) bad(std::string("expected '") + ch + "'");
    ++i_;
  }
  std::string ident() {
    skip();
    std::size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
    if (start == i_) bad("expected a name");
    return s_.substr(start, i_ - start);
  }
  std::vector<Member> union_members() {
    std::vector<Member> out{postfix()};
    while (peek('|')) {
      ++i_;
      out.push_back(postfix());
    }
    return out;
  }
  std::string union_ts() {
    std::string out;
    for (const Member& m : union_members()) out += (out.empty() ? "" : " | ") + m.ts;
    return out;
  }
  Member postfix() {
    Member out = primary();
    for (;;) {
      skip();
      if (s_.compare(i_, 2, "[]") == 0) {
        i_ += 2;
        out = {"Array<" + out.ts + ">", out.ts == "string" ? "string[]" : "array"};
      } else if (peek('(')) {  // a note for the reader
        i_ = s_.find(')', i_);
        if (i_ == std::string::npos) bad("unclosed note");
        ++i_;
      } else {
        return out;
      }
    }
  }
  Member primary() {
    skip();
    if (peek('"')) {
      std::size_t end = s_.find('"', i_ + 1);
      if (end == std::string::npos) bad("unclosed text");
      std::string out = s_.substr(i_, end + 1 - i_);
      i_ = end + 1;
      return {out, "string"};
    }
    if (peek('{')) {
      ++i_;
      std::string out = "{ ";
      if (!peek('}')) {
        do {
          std::string key = ident();
          bool opt = peek('?');
          if (opt) ++i_;
          if (!peek(':')) bad("field " + key + " has no type");
          ++i_;
          out += key + (opt ? "?: " : ": ") + union_ts() + "; ";
        } while (peek(',') && ++i_);
      }
      expect('}');
      return {out + "}", "object"};
    }
    if (peek('[')) return list();
    std::string name = ident();
    if (name == "string" || name == "number" || name == "boolean" || name == "null") return {name, name};
    if (name == "object") return {"Record<string, unknown>", "object"};
    if (name == "any") return {"unknown", "any"};
    if (names_.count(name)) return {name, "object"};
    bad("unknown type " + name);
  }
  // [T] is a list of T; [a: T, U] a tuple, its items labelled or not.
  Member list() {
    ++i_;
    std::vector<std::string> items;
    bool labelled = false;
    do {
      std::size_t mark = i_;
      std::string label;
      skip();
      if (i_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_]))) {
        label = ident();
        if (peek(':')) {
          ++i_;
          labelled = true;
        } else {
          label.clear();
          i_ = mark;
        }
      }
      items.push_back((label.empty() ? "" : label + ": ") + union_ts());
    } while (peek(',') && ++i_);
    expect(']');
    if (items.size() == 1 && !labelled) return {"Array<" + items[0] + ">", items[0] == "string" ? "string[]" : "array"};
    std::string out = "[";
    for (std::size_t k = 0; k < items.size(); ++k) out += (k ? ", " : "") + items[k];
    return {out + "]", "array"};
  }

  const std::string& s_;
  const std::set<std::string>& names_;
  const std::string& where_;
  std::size_t i_ = 0;
};

}  // namespace

TypeShape read_type(const std::string& text, const std::set<std::string>& names, const std::string& where,
                    bool argument) {
  return Reader(text, names, where).whole(argument);
}

}  // namespace permgen
