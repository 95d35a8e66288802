#include "platform/RegistryHive.h"

#include <cerrno>
#include <cstdio>

#include "platform/AsciiText.h"
#include "platform/LittleEndian.h"
#include "platform/RegistryType.h"

namespace platform {

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr const char* kRootName = "HKEY_LOCAL_MACHINE";
constexpr const char* kHeaderMissing = "the first line must be \"Windows Registry Editor Version 5.00\"";
constexpr const char* kBadHexBytes = "bytes must be pairs of hexadecimal digits separated by commas";


bool StartsWithNoCase(const std::string& text, std::size_t pos, const std::string& prefix) {
  return text.size() - pos >= prefix.size() && EqualsIgnoringCase(text.substr(pos, prefix.size()), prefix);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimRight(std::string text) {
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.pop_back();
  return text;
}

std::size_t SkipBlanks(const std::string& text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a hexadecimal number of 1 to maxDigits digits at pos.
bool ParseHexNumber(const std::string& text, std::size_t& pos, std::size_t maxDigits, std::uint32_t& number) {
  std::size_t digits = 0;
  number = 0;
  while (pos < text.size() && HexDigit(text[pos]) >= 0) {
    if (++digits > maxDigits) return false;
    number = number * 16 + static_cast<std::uint32_t>(HexDigit(text[pos++]));
  }
  return digits > 0;
}

// Reads a quoted text starting at the opening quote; \\ and \" are the
// escapes the file uses, any other backslash stands for itself.
bool ParseQuoted(const std::string& text, std::size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  out.clear();
  for (++pos; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\' && pos + 1 < text.size() && (text[pos + 1] == '\\' || text[pos + 1] == '"')) c = text[++pos];
    out += c;
  }
  return false;
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool HasLineBreakOrNul(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// The length of the well-formed UTF-8 sequence at pos, with its code point;
// 0 for anything else (a stray or missing continuation byte, an overlong
// form, a surrogate, a code point beyond U+10FFFF).
std::size_t DecodeUtf8(const std::string& text, std::size_t pos, std::uint32_t& codePoint) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || pos + length > text.size()) return 0;
  codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(pos + i) & 0x3F);
  }
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

// Control characters (NUL, tab and line breaks among them) and the Unicode
// line and paragraph separators, which editors break lines at.
bool IsControl(std::uint32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint == 0x2028 || codePoint == 0x2029;
}

// Text that stays the same bytes when an administrator opens and saves the
// file in an editor: well-formed UTF-8 (the encoding of paths and texts on
// this system) without control characters. Other bytes, Latin-1 say, an
// editor may well re-encode or replace, and a line break would end the line.
bool IsPrintableText(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::uint32_t codePoint = 0;
    std::size_t length = DecodeUtf8(text, pos, codePoint);
    if (length == 0 || IsControl(codePoint)) return false;
    pos += length;
  }
  return true;
}

// The value's bytes as a text, less one terminating NUL.
std::string TextOf(const RegistryHive::Value& value) {
  std::string text(value.data.begin(), value.data.end());
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// A text is written as "..." when its bytes, less one terminating NUL, are
// printable. It then reads back with a terminating NUL whether it had one
// or not: every reader ends a text at its NUL or at the end of its data, so
// readability wins over keeping that difference.
bool FitsQuotedForm(const RegistryHive::Value& value) {
  return value.type == REG_SZ && IsPrintableText(TextOf(value));
}

std::string FormatData(const RegistryHive::Value& value) {
  if (FitsQuotedForm(value)) return Quote(TextOf(value));
  char text[32];
  if (value.type == REG_DWORD && value.data.size() == 4) {
    const std::uint32_t number = GetLittleEndianU32(value.data.data());
    std::snprintf(text, sizeof text, "dword:%08x", number);
    return text;
  }
  std::snprintf(text, sizeof text, "hex(%x):", value.type);
  std::string out = text;
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(text, sizeof text, i == 0 ? "%02x" : ",%02x", value.data[i]);
    out += text;
  }
  return out;
}

bool ParseHexBytes(const std::string& text, std::size_t pos, std::vector<unsigned char>& data) {
  pos = SkipBlanks(text, pos);
  if (pos == text.size()) return true;
  while (true) {
    pos = SkipBlanks(text, pos);
    std::uint32_t byte = 0;
    if (!ParseHexNumber(text, pos, 2, byte)) return false;
    data.push_back(static_cast<unsigned char>(byte));
    pos = SkipBlanks(text, pos);
    if (pos == text.size()) return true;
    if (text[pos++] != ',') return false;
  }
}

struct Line {
  std::string text;
  int number = 0;  // of its first line in the file, counted from 1
};

// The file's lines, with a hex list's continuation lines (a line that
// ends in a backslash goes on in the next) joined into one.
std::vector<Line> LogicalLines(const std::string& text) {
  std::vector<Line> lines;
  Line pending;
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Line line{TrimRight(text.substr(start, end - start)), ++number};
    start = end + 1;
    if (!pending.text.empty()) line = Line{pending.text + line.text.substr(SkipBlanks(line.text, 0)), pending.number};
    pending = Line{};
    if (!line.text.empty() && line.text.back() == '\\' && line.text.find("=hex") != std::string::npos) {
      line.text.pop_back();
      pending = line;
      continue;
    }
    lines.push_back(line);
  }
  if (!pending.text.empty()) lines.push_back(pending);
  return lines;
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find('\\', start);
    parts.push_back(path.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

bool RegistryHive::ValidKeyPath(const std::string& path) {
  if (path.empty() || HasLineBreakOrNul(path)) return false;
  for (const std::string& part : SplitPath(path)) {
    if (part.empty()) return false;
  }
  return true;
}

bool RegistryHive::ValidValueName(const std::string& name) { return !HasLineBreakOrNul(name); }

int RegistryHive::Parse(const std::string& input) {
  keys_.clear();
  parseError_ = ParseError{};
  std::string text = input;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  bool headerSeen = false;
  Key* current = nullptr;
  for (const Line& raw : LogicalLines(text)) {
    std::string line = raw.text.substr(SkipBlanks(raw.text, 0));
    if (line.empty() || line[0] == ';') continue;
    const char* reason = nullptr;
    if (headerSeen) {
      reason = ParseLine(line, &current);
    } else if (line == kHeader) {
      headerSeen = true;
    } else {
      reason = kHeaderMissing;
    }
    if (reason != nullptr) return Fail(raw.number, reason);
  }
  // An empty file is an empty registry; anything else needs the header.
  if (!headerSeen && text.find_first_not_of(" \t\r\n") != std::string::npos) return Fail(1, kHeaderMissing);
  return 0;
}

int RegistryHive::Fail(int line, const char* reason) {
  keys_.clear();
  parseError_ = ParseError{line, reason};
  return EINVAL;
}

const char* RegistryHive::ParseLine(const std::string& line, Key** current) {
  if (line[0] == '[') {
    if (line.back() != ']') return "a key line must end in \"]\"";
    std::string inner = line.substr(1, line.size() - 2);
    std::string root = kRootName;
    if (EqualsIgnoringCase(inner, root)) {
      *current = nullptr;  // the root itself holds no values here
      return nullptr;
    }
    if (!StartsWithNoCase(inner, 0, root + "\\")) return "a key must lie below HKEY_LOCAL_MACHINE";
    std::string path = inner.substr(root.size() + 1);
    if (!ValidKeyPath(path)) return "a key name has an empty part";
    AddKey(path);
    *current = FindKey(path);
    return nullptr;
  }
  if (line[0] == '"' || line[0] == '@') {
    if (*current == nullptr) return "a value must follow the line of its key";
    return ParseValueLine(line, **current);
  }
  return "neither a [key] line, a \"name\"=value line nor a ; comment";
}

const char* RegistryHive::ParseValueLine(const std::string& line, Key& key) {
  std::size_t pos = 0;
  std::string name;
  if (line[0] == '@') {
    pos = 1;
  } else if (!ParseQuoted(line, pos, name)) {
    return "the value name has no closing quote";
  }
  pos = SkipBlanks(line, pos);
  if (pos >= line.size() || line[pos++] != '=') return "\"=\" must follow the value name";
  pos = SkipBlanks(line, pos);

  std::uint32_t type = 0;
  std::vector<unsigned char> data;
  if (pos < line.size() && line[pos] == '"') {
    std::string text;
    if (!ParseQuoted(line, pos, text)) return "the text has no closing quote (write \\\" for a quote in it)";
    if (SkipBlanks(line, pos) != line.size()) return "something follows the text's closing quote";
    type = REG_SZ;
    data.assign(text.begin(), text.end());
    data.push_back(0);
  } else if (StartsWithNoCase(line, pos, "dword:")) {
    pos += 6;
    std::uint32_t number = 0;
    if (!ParseHexNumber(line, pos, 8, number) || SkipBlanks(line, pos) != line.size()) {
      return "dword: must be followed by 1 to 8 hexadecimal digits";
    }
    type = REG_DWORD;
    for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<unsigned char>(number >> shift));
  } else if (StartsWithNoCase(line, pos, "hex:")) {
    type = REG_BINARY;
    if (!ParseHexBytes(line, pos + 4, data)) return kBadHexBytes;
  } else if (StartsWithNoCase(line, pos, "hex(")) {
    pos += 4;
    if (!ParseHexNumber(line, pos, 8, type) || line.compare(pos, 2, "):") != 0) {
      return "hex( must be followed by a hexadecimal type and \"):\"";
    }
    if (!ParseHexBytes(line, pos + 2, data)) return kBadHexBytes;
  } else {
    return "the value must be \"text\", dword:, hex: or hex(type):";
  }
  SetValue(key, name, type, std::move(data));
  return nullptr;
}

std::string RegistryHive::Serialize() const {
  std::string out = std::string(kHeader) + "\n";
  for (const Key& key : keys_) {
    out += "\n[" + std::string(kRootName) + "\\" + key.path + "]\n";
    for (const Value& value : key.values) {
      out += (value.name.empty() ? std::string("@") : Quote(value.name)) + "=" + FormatData(value) + "\n";
    }
  }
  return out;
}

RegistryHive::Key* RegistryHive::FindKey(const std::string& path) {
  for (Key& key : keys_) {
    if (EqualsIgnoringCase(key.path, path)) return &key;
  }
  return nullptr;
}

const RegistryHive::Key* RegistryHive::FindKey(const std::string& path) const {
  return const_cast<RegistryHive*>(this)->FindKey(path);
}

bool RegistryHive::AddKey(const std::string& path) {
  // Each new key is named below its parent's stored name, so a key keeps
  // the case it was first written in whatever case later paths use.
  std::string built;
  std::string asGiven;
  bool added = false;
  for (const std::string& part : SplitPath(path)) {
    asGiven += (asGiven.empty() ? "" : "\\") + part;
    if (Key* existing = FindKey(asGiven)) {
      built = existing->path;
      added = false;
      continue;
    }
    built += (built.empty() ? "" : "\\") + part;
    keys_.push_back(Key{built, {}});
    added = true;
  }
  return added;
}

bool RegistryHive::HasSubkeys(const std::string& path) const {
  for (const Key& key : keys_) {
    if (key.path.size() > path.size() + 1 && StartsWithNoCase(key.path, 0, path + "\\")) return true;
  }
  return false;
}

void RegistryHive::RemoveKey(const std::string& path) {
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (EqualsIgnoringCase(it->path, path)) {
      keys_.erase(it);
      return;
    }
  }
}

RegistryHive::Value* RegistryHive::FindValue(Key& key, const std::string& name) {
  for (Value& value : key.values) {
    if (EqualsIgnoringCase(value.name, name)) return &value;
  }
  return nullptr;
}

const RegistryHive::Value* RegistryHive::FindValue(const Key& key, const std::string& name) {
  return FindValue(const_cast<Key&>(key), name);
}

void RegistryHive::SetValue(Key& key, const std::string& name, std::uint32_t type,
                            std::vector<unsigned char> data) {
  Value* value = FindValue(key, name);
  if (value == nullptr) {
    key.values.push_back(Value{name, type, std::move(data)});
    return;
  }
  value->type = type;
  value->data = std::move(data);
}

bool RegistryHive::RemoveValue(Key& key, const std::string& name) {
  for (auto it = key.values.begin(); it != key.values.end(); ++it) {
    if (EqualsIgnoringCase(it->name, name)) {
      key.values.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace platform
