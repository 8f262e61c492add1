#include "xml/markup_bounds.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The scan follows TinyXML's own reading step by step. Where TinyXML stops at an error the
// scan either refuses the text or reads on, which can only count more; it stops early only
// at the end of the text. Bytes from 0x80 up may be white space to TinyXML in some locales
// (it asks isspace), so the scan accepts them only where that makes no difference: inside
// names after their first byte, texts, values and comments.
namespace xml {
namespace {

// The classes of the bytes that the hot loops stop at, one table lookup a byte.
enum ByteClass : uint8_t {
  kSpace = 1,
  kName = 2,             // continues a name
  kEndsDoubleQuoted = 4,  // '"', '&' or the end
  kEndsSingleQuoted = 8,  // '\'', '&' or the end
  kEndsText = 16,         // '<', '&' or the end
};

constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool ContinuesAsciiName(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    uint8_t k = 0;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') k |= kSpace;
    if (b >= 127 || ContinuesAsciiName(c)) k |= kName;  // TinyXML takes every byte from 127 up as a letter
    if (c == '&' || c == '\0') k |= kEndsDoubleQuoted | kEndsSingleQuoted | kEndsText;
    if (c == '"') k |= kEndsDoubleQuoted;
    if (c == '\'') k |= kEndsSingleQuoted;
    if (c == '<') k |= kEndsText;
    classes[static_cast<size_t>(b)] = k;
  }
  return classes;
}
constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

bool Is(char c, ByteClass k) { return (kByteClasses[static_cast<unsigned char>(c)] & k) != 0; }
// The first byte from `p` on of class `k`.
const char* SkipUntil(const char* p, ByteClass k) {
  while (!Is(*p, k)) ++p;
  return p;
}

bool IsSpace(char c) { return Is(c, kSpace); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool StartsName(char c) { return IsLetter(c) || c == '_'; }
bool StartsWith(const char* p, const char* prefix) { return std::strncmp(p, prefix, std::strlen(prefix)) == 0; }

const char* SkipSpace(const char* p) {
  while (IsSpace(*p)) ++p;
  return p;
}
const char* SkipName(const char* p) {
  while (Is(*p, kName)) ++p;
  return p;
}
// Printable ASCII other than quotes, "<", ">" and "&".
bool IsPlainValueByte(char c) {
  return c > ' ' && c < 127 && c != '"' && c != '\'' && c != '<' && c != '>' && c != '&';
}

// p at "&". TinyXML reads "&#x" up to the first ";" behind it and "&#" likewise, wherever
// that ";" stands, so only a reference of nothing but digits before its ";" is read; any
// other "&" (the named references among them) stands for itself. Null: refused.
const char* SkipReference(const char* p) {
  if (p[1] != '#' || p[2] == '\0') return p + 1;
  const bool hex = p[2] == 'x';
  const char* q = p + (hex ? 3 : 2);
  while (hex ? IsHexDigit(*q) : IsDigit(*q)) ++q;
  if (*q == ';') return q + 1;
  return *q == '\0' ? q : nullptr;
}

// From `p` up to the first byte of class `end` that is no "&", reading the references
// on the way; null: refused.
const char* SkipWithReferences(const char* p, ByteClass end) {
  for (p = SkipUntil(p, end); *p == '&'; p = SkipUntil(p, end)) {
    p = SkipReference(p);
    if (!p) return nullptr;
  }
  return p;
}

// Text up to the next "<" or the end.
const char* SkipText(const char* p) { return SkipWithReferences(p, kEndsText); }

// p at the opening quote: just past the closing one, or the end.
const char* SkipQuoted(const char* p) {
  p = SkipWithReferences(p + 1, *p == '"' ? kEndsDoubleQuoted : kEndsSingleQuoted);
  return p && *p ? p + 1 : p;
}

// p at "<?xml". TinyXML reads the attributes "version", "encoding" and "standalone" of a
// declaration as attributes (their quoted values may hold ">") and skips everything else
// up to a blank or ">". Both readings end at the same ">" when every value is quoted and
// holds printable ASCII other than quotes, "<", ">" and "&": only such a declaration is
// read. Null: refused.
const char* SkipDeclaration(const char* p) {
  p += 5;
  for (;;) {
    const char* blank = p;
    p = SkipSpace(p);
    if (*p == '>') return p + 1;
    if (*p == '?' && p[1] == '>') return p + 2;
    if (*p == '\0') return p;
    if (p == blank || !StartsName(*p)) return nullptr;
    while (ContinuesAsciiName(*p)) ++p;
    p = SkipSpace(p);
    if (*p != '=') return *p ? nullptr : p;
    p = SkipSpace(p + 1);
    if (*p != '"' && *p != '\'') return *p ? nullptr : p;
    const char quote = *p++;
    while (IsPlainValueByte(*p)) ++p;
    if (*p != quote) return *p ? nullptr : p;
    ++p;
  }
}

class MarkupScan {
 public:
  explicit MarkupScan(const Limits& limits) : limits_(limits) {}

  bool Run(const char* p) {
    p = SkipSpace(p);
    if (StartsWith(p, "<?xml")) p = SkipDeclaration(p);
    // TinyXML ends the document at text outside the elements; in some locales it skips
    // such bytes as white space. Read as text, it can only count more.
    while (p && *p) p = *p == '<' ? Markup(p) : Text(p);
    return p != nullptr;
  }

 private:
  // TinyXML keeps a run of text unless it is all white space.
  const char* Text(const char* p) {
    const char* text = SkipSpace(p);
    if (*text == '<' || *text == '\0') return text;
    return ++nodes_ > limits_.nodes ? nullptr : SkipText(text);
  }

  // p at "<". Null: refused.
  const char* Markup(const char* p) {
    if (p[1] == '/') return EndTag(p);
    if (StartsWith(p, "<!--")) {
      if (++nodes_ > limits_.nodes) return nullptr;
      for (p += 4; *p && !StartsWith(p, "-->"); ++p) {}
      return *p ? p + 3 : p;
    }
    if (StartsName(p[1])) return StartTag(p);
    return p[1] == '\0' ? p + 1 : nullptr;
  }

  const char* StartTag(const char* p) {
    if (++nodes_ > limits_.nodes || static_cast<int>(open_.size()) + 1 > limits_.depth) return nullptr;
    const char* name = p + 1;
    p = SkipName(name + 1);
    const std::string_view element(name, static_cast<size_t>(p - name));
    int attributes = 0;
    for (;;) {
      p = SkipSpace(p);
      if (*p == '\0') return p;
      if (*p == '/') {
        if (p[1] == '>') return p + 2;
        return p[1] == '\0' ? p + 1 : nullptr;
      }
      if (*p == '>') {
        open_.push_back(element);
        return p + 1;
      }
      if (!StartsName(*p) || ++attributes > limits_.attributes || ++bodyAttributes_ > limits_.bodyAttributes)
        return nullptr;
      p = SkipSpace(SkipName(p + 1));
      if (*p != '=') return *p ? nullptr : p;
      p = SkipSpace(p + 1);
      if (*p != '"' && *p != '\'') return *p ? nullptr : p;
      p = SkipQuoted(p);
      if (!p) return nullptr;
    }
  }

  // TinyXML compares "</" and the open element's name, then wants ">" behind blanks.
  const char* EndTag(const char* p) {
    if (open_.empty()) return nullptr;
    const std::string_view element = open_.back();
    p += 2;
    const size_t same = strnlen(p, element.size());
    if (element.compare(0, same, p, same) != 0) return nullptr;
    if (same < element.size()) return p + same;
    p = SkipSpace(p + same);
    if (*p != '>') return *p ? nullptr : p;
    open_.pop_back();
    return p + 1;
  }

  const Limits limits_;
  std::vector<std::string_view> open_;  // the names of the open elements
  int nodes_ = 0;
  int bodyAttributes_ = 0;
};

}  // namespace

bool WithinBounds(const char* text, const Limits& limits) { return !text || MarkupScan(limits).Run(text); }

bool WithinDepth(const char* text, int maxDepth) {
  return WithinBounds(text, Limits{maxDepth, INT_MAX, INT_MAX, INT_MAX});
}

}  // namespace xml
