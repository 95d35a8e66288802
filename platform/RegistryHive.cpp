/*
 * Holds the keys below HKEY_LOCAL_MACHINE in memory and converts them to and from the registry
 * export text. Parse works in three steps. It joins hex continuation lines into logical lines and
 * requires the header first. It then passes each remaining line to ParseLine, which either
 * switches the current key (through AddKey and FindKey) or hands a value line to ParseValueLine,
 * which decodes the data and stores it with SetValue. Serialize writes the header, then each key
 * in keys_ order with its values, using the quoted form only where it reads back as the same
 * bytes. Every lookup of a key path or value name folds ASCII case, and a failed parse leaves the
 * hive empty.
 */
#include "platform/RegistryHive.h"

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// Compared exactly, after LogicalLines trims trailing blanks and CR and Parse drops leading
// blanks, so letter case and inner spacing must match.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
// Key lines must name this root plus a backslash. The root is stripped, so
// [HKEY_LOCAL_MACHINE\A\B] is stored as path "A\B".
constexpr const char* kRootName = "HKEY_LOCAL_MACHINE";
// The same codes as REG_SZ, REG_BINARY and REG_DWORD in RegistryType.h.
constexpr std::uint32_t kTypeString = 1;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;

// Folds only A-Z, so bytes of 0x80 and above compare exactly, and non-ASCII letters in different
// case make different names.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// Callers pass pos no greater than text.size(). The length test runs first, so substr is only
// taken when the whole prefix fits.
bool StartsWithNoCase(const std::string& text, std::size_t pos, const std::string& prefix) {
  return text.size() - pos >= prefix.size() && EqualNoCase(text.substr(pos, prefix.size()), prefix);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Also drops CR, so a file with CRLF line ends parses like one with LF.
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
  c = FoldCase(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a hexadecimal number of 1 to maxDigits digits at pos.
bool ParseHexNumber(const std::string& text, std::size_t& pos, std::size_t maxDigits, std::uint32_t& number) {
  // Example: "1f50" gives 0x1f50, with pos left just after the last digit. A ninth digit fails
  // instead of being cut off, so "dword:123456789" is refused, and the 8-digit limit keeps the
  // 32-bit number from overflowing. No digits at all also fails.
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
  // On success pos is just past the closing quote. The text ends inside the line, so a quote left
  // open until the line's end fails.
  if (pos >= text.size() || text[pos] != '"') return false;
  out.clear();
  for (++pos; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    // Only a doubled backslash and backslash-quote are escapes. For example, file text C:\\x gives
    // C:\x, while a\tb keeps all four characters.
    if (c == '\\' && pos + 1 < text.size() && (text[pos + 1] == '\\' || text[pos + 1] == '"')) c = text[++pos];
    out += c;
  }
  return false;
}

// The inverse of ParseQuoted: C:\x "y" becomes "C:\\x \"y\"", which ParseQuoted reads back to the
// same bytes.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The three-character string constructor is needed so the NUL belongs to the set; built from the
// literal alone, the set would stop before the NUL.
bool HasLineBreakOrNul(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// A text is written as "..." only when it reads back as the same bytes:
// one terminating NUL, no other NUL and no line break.
bool FitsQuotedForm(const RegistryHive::Value& value) {
  // The last byte must be the NUL, and the loop checks every byte before it. A type 1 value
  // without its NUL, such as the bytes of "/opt/a", is written as hex(1).
  if (value.type != kTypeString || value.data.empty() || value.data.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < value.data.size(); ++i) {
    unsigned char c = value.data[i];
    if (c == 0 || c == '\r' || c == '\n') return false;
  }
  return true;
}

std::string FormatData(const RegistryHive::Value& value) {
  if (FitsQuotedForm(value)) {
    // The terminating NUL is left out of the quotes; ParseValueLine appends it again on read.
    return Quote(std::string(value.data.begin(), value.data.end() - 1));
  }
  char text[32];
  // Only exactly four bytes use dword:; a shorter or longer type 4 value falls through to hex(4):.
  if (value.type == kTypeDword && value.data.size() == 4) {
    // Little-endian: the bytes 50 1f 00 00 give 0x00001f50, written dword:00001f50, which
    // ParseValueLine splits back into the same four bytes.
    std::uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                           (static_cast<std::uint32_t>(value.data[3]) << 24);
    std::snprintf(text, sizeof text, "dword:%08x", number);
    return text;
  }
  // Type 3 is also written as hex(3): rather than hex:, and Parse reads both. A value with no
  // bytes ends at the colon, for example hex(3):.
  std::snprintf(text, sizeof text, "hex(%x):", value.type);
  std::string out = text;
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(text, sizeof text, i == 0 ? "%02x" : ",%02x", value.data[i]);
    out += text;
  }
  return out;
}

// Appends to data, so callers pass an empty vector. The items are 1 to 2 hex digits separated by
// commas, with blanks allowed around them. A trailing comma with nothing after it fails, and
// blanks alone give zero bytes. Example: "de,ad,be,ef" gives four bytes.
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

// The file's lines, with a hex list's continuation lines (a line that
// ends in a backslash goes on in the next) joined into one.
std::vector<std::string> LogicalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string pending;
  std::size_t start = 0;
  // Using <= also handles a last line without a newline. A text ending in '\n' yields one extra
  // empty line, which Parse skips.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = TrimRight(text.substr(start, end - start));
    start = end + 1;
    // A continuation loses its leading blanks, so "hex:de,ad,\" followed by "  be,ef" becomes
    // "hex:de,ad,be,ef". The joined line is tested again, so chains of any length work.
    if (!pending.empty()) line = pending + line.substr(SkipBlanks(line, 0));
    pending.clear();
    // Only lines holding "=hex" are joined, so a quoted text that ends in a backslash stays on its
    // own line.
    if (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos) {
      line.pop_back();
      pending = line;
      continue;
    }
    lines.push_back(line);
  }
  // A continuation cut off by the end of the file still becomes a line, without its backslash.
  if (!pending.empty()) lines.push_back(pending);
  return lines;
}

// Empty parts are kept: "A\\B" (two backslashes) gives A, "" and B, and "" gives one empty part.
// ValidKeyPath refuses a path by these empty parts.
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

// This refuses "\A", "A\", "A\\B" and any path with CR, LF or NUL, since the file could not hold
// them as one key line.
bool RegistryHive::ValidKeyPath(const std::string& path) {
  if (path.empty() || HasLineBreakOrNul(path)) return false;
  for (const std::string& part : SplitPath(path)) {
    if (part.empty()) return false;
  }
  return true;
}

// An empty name is allowed; it is the default value, written as @.
bool RegistryHive::ValidValueName(const std::string& name) { return !HasLineBreakOrNul(name); }

int RegistryHive::Parse(const std::string& input) {
  // Cleared first, so the parsed text replaces the contents instead of merging into them.
  keys_.clear();
  std::string text = input;
  // A leading three-byte marker is dropped before the header check.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  bool headerSeen = false;
  Key* current = nullptr;
  for (const std::string& raw : LogicalLines(text)) {
    std::string line = raw.substr(SkipBlanks(raw, 0));
    // Blank and ';' comment lines are skipped everywhere, including before the header.
    if (line.empty() || line[0] == ';') continue;
    if (!headerSeen) {
      // keys_ is still empty here, because no ParseLine call can come before the header.
      if (line != kHeader) return EINVAL;
      headerSeen = true;
      continue;
    }
    // current carries over between lines and selects the key that later value lines go into.
    if (!ParseLine(line, &current)) {
      keys_.clear();
      return EINVAL;
    }
  }
  // An empty file is an empty registry; anything else needs the header.
  if (!headerSeen && text.find_first_not_of(" \t\r\n") != std::string::npos) return EINVAL;
  return 0;
}

bool RegistryHive::ParseLine(const std::string& line, Key** current) {
  // line is never empty and has no leading blanks, since Parse filters those out.
  if (line[0] == '[') {
    if (line.back() != ']') return false;
    std::string inner = line.substr(1, line.size() - 2);
    std::string root = kRootName;
    if (EqualNoCase(inner, root)) {
      *current = nullptr;  // the root itself holds no values here
      return true;
    }
    if (!StartsWithNoCase(inner, 0, root + "\\")) return false;
    std::string path = inner.substr(root.size() + 1);
    if (!ValidKeyPath(path)) return false;
    AddKey(path);
    *current = FindKey(path);
    return true;
  }
  // A value line begins with a quote or @. It fails before any key line has been seen, and any
  // other first character fails too.
  if (line[0] == '"' || line[0] == '@') return *current != nullptr && ParseValueLine(line, **current);
  return false;
}

bool RegistryHive::ParseValueLine(const std::string& line, Key& key) {
  std::size_t pos = 0;
  std::string name;
  // @ gives the empty name, which is the default value. Blanks are allowed around the '='.
  if (line[0] == '@') {
    pos = 1;
  } else if (!ParseQuoted(line, pos, name)) {
    return false;
  }
  pos = SkipBlanks(line, pos);
  if (pos >= line.size() || line[pos++] != '=') return false;
  pos = SkipBlanks(line, pos);

  std::uint32_t type = 0;
  std::vector<unsigned char> data;
  if (pos < line.size() && line[pos] == '"') {
    std::string text;
    // Nothing but blanks may follow the closing quote. The NUL appended next makes "/opt/a" seven
    // bytes.
    if (!ParseQuoted(line, pos, text) || SkipBlanks(line, pos) != line.size()) return false;
    type = kTypeString;
    data.assign(text.begin(), text.end());
    data.push_back(0);
  } else if (StartsWithNoCase(line, pos, "dword:")) {
    pos += 6;
    std::uint32_t number = 0;
    if (!ParseHexNumber(line, pos, 8, number) || SkipBlanks(line, pos) != line.size()) return false;
    type = kTypeDword;
    // Stored little-endian: dword:2a gives 2a 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<unsigned char>(number >> shift));
  } else if (StartsWithNoCase(line, pos, "hex:")) {
    type = kTypeBinary;
    if (!ParseHexBytes(line, pos + 4, data)) return false;
  } else if (StartsWithNoCase(line, pos, "hex(")) {
    pos += 4;
    // The type must be followed directly by "):", so "hex(1 ):" fails. The byte list's own check
    // then rejects any trailing junk.
    if (!ParseHexNumber(line, pos, 8, type) || line.compare(pos, 2, "):") != 0) return false;
    if (!ParseHexBytes(line, pos + 2, data)) return false;
  } else {
    return false;
  }
  // A later line with the same name, in any case, replaces the earlier data but keeps the first
  // spelling.
  SetValue(key, name, type, std::move(data));
  return true;
}

std::string RegistryHive::Serialize() const {
  std::string out = std::string(kHeader) + "\n";
  // Keys come out in keys_ order, where AddKey puts missing ancestors before the key itself. Each
  // key section follows a blank line.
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
    if (EqualNoCase(key.path, path)) return &key;
  }
  return nullptr;
}

const RegistryHive::Key* RegistryHive::FindKey(const std::string& path) const {
  // Casts away const only to reuse the lookup; the hive is not changed.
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
    // Example: with "Software" stored, "SOFTWARE\Microsoft\Windows" finds "Software", then appends
    // "Software\Microsoft" and "Software\Microsoft\Windows".
    if (Key* existing = FindKey(asGiven)) {
      built = existing->path;
      added = false;
      continue;
    }
    built += (built.empty() ? "" : "\\") + part;
    keys_.push_back(Key{built, {}});
    // Only the last part's result remains, so this is true exactly when the full path was new.
    added = true;
  }
  return added;
}

bool RegistryHive::HasSubkeys(const std::string& path) const {
  for (const Key& key : keys_) {
    // The length test asks for at least one character after the separator, and the trailing
    // backslash keeps "AB" from counting as a subkey of "A", while "A\B" does count.
    if (key.path.size() > path.size() + 1 && StartsWithNoCase(key.path, 0, path + "\\")) return true;
  }
  return false;
}

// Removes only the key with this path, in any case, and leaves its subkeys; an unknown path
// changes nothing.
void RegistryHive::RemoveKey(const std::string& path) {
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (EqualNoCase(it->path, path)) {
      keys_.erase(it);
      return;
    }
  }
}

RegistryHive::Value* RegistryHive::FindValue(Key& key, const std::string& name) {
  for (Value& value : key.values) {
    if (EqualNoCase(value.name, name)) return &value;
  }
  return nullptr;
}

const RegistryHive::Value* RegistryHive::FindValue(const Key& key, const std::string& name) {
  return FindValue(const_cast<Key&>(key), name);
}

// A new name is appended at the end. An existing value keeps its name spelling and its place, with
// only type and data replaced.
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

// Removes the first match. Names are unique within a key because every insertion goes through
// SetValue.
bool RegistryHive::RemoveValue(Key& key, const std::string& name) {
  for (auto it = key.values.begin(); it != key.values.end(); ++it) {
    if (EqualNoCase(it->name, name)) {
      key.values.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace platform
