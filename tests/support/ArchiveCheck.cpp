/*
 * Test helpers that build random marked PostScript documents, post them to the server's indexer
 * and check what the server stored in its data folder. CheckArchive compares each accepted
 * document with dataFolder/<id>.ps byte for byte. It requires that words.gdbm lists the id exactly
 * once under each distinct word of the document, and it reports any leftover .q or .part file.
 * WordStore reads a word's record as a run of 4-byte little-endian ids. DamageGdbmFile overwrites
 * a block of a gdbm file until gdbm itself reports the file as needing recovery.
 */
#include "tests/support/ArchiveCheck.h"

#include <gdbm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/LittleEndian.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

namespace {

// Writes the number in base 26, lowest digit first, using letters a to z: 27 gives 'b' (27 % 26 =
// 1), then 1 gives 'b', so "bb"; thanks to do-while, 0 gives "a".
std::string LettersOf(int number) {
  std::string text;
  do {
    text += static_cast<char>('a' + number % 26);
    number /= 26;
  } while (number > 0);
  return text;
}

// Reads the ids of every word with gdbm, the file opened read-only.
class WordStore {
 public:
  // Opened read-only with GDBM_NOLOCK; when the open fails the handle stays null, Open returns
  // false and Ids returns an empty list.
  explicit WordStore(const std::filesystem::path& file)
      : database_(gdbm_open(file.c_str(), 0, GDBM_READER | GDBM_NOLOCK, 0, nullptr)) {}
  ~WordStore() {
    if (database_ != nullptr) gdbm_close(database_);
  }
  // Copies are deleted because each copy would close the same handle in its destructor.
  WordStore(const WordStore&) = delete;
  WordStore& operator=(const WordStore&) = delete;

  bool Open() const { return database_ != nullptr; }
  std::vector<int> Ids(const std::string& word) const {
    std::vector<int> ids;
    if (database_ == nullptr) return ids;
    datum key{const_cast<char*>(word.data()), static_cast<int>(word.size())};
    datum value = gdbm_fetch(database_, key);
    if (value.dptr == nullptr) return ids;
    // Takes whole 4-byte ids only and ignores a shorter tail: a dsize of 10 yields two ids.
    for (int at = 0; at + 4 <= value.dsize; at += 4) {
      ids.push_back(GetLittleEndian32(value.dptr + at));
    }
    // gdbm_fetch hands back memory allocated with malloc, which the caller must free.
    std::free(value.dptr);
    return ids;
  }

 private:
  GDBM_FILE database_;
};

}  // namespace

// words[0], "own" plus the serial's letters, goes into the %title: line only. Each of the other
// words is "w" plus the letters of a number from 0 to 399, so repeats are possible. They are
// written ten to a "%%(TX)" line, so 25 words give lines of 10, 10 and 5.
MarkedDocument MakeMarkedDocument(std::mt19937& random, int serial, int wordCount) {
  std::uniform_int_distribution<int> pick(0, 399);
  MarkedDocument document;
  document.words.push_back("own" + LettersOf(serial));
  for (int i = 0; i < wordCount; ++i) document.words.push_back("w" + LettersOf(pick(random)));
  document.body = "%!PS-Adobe-3.0\r\n%title:" + document.words[0] + "\r\n";
  for (std::size_t i = 1; i < document.words.size(); i += 10) {
    document.body += "%%(TX)";
    for (std::size_t j = i; j < std::min(i + 10, document.words.size()); ++j) document.body += document.words[j] + " ";
    document.body += "\n(line) show\n";
  }
  return document;
}

std::optional<int> SubmitDocument(int port, const std::string& title, const std::string& body) {
  const std::string request = "POST /indexer?title=" + title + " HTTP/1.0\r\nContent-length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
  const std::string reply = RawHttp(port, request, std::chrono::seconds(20));
  // rfind with position 0 tests for a prefix, so a reply counts only if it starts with a 200
  // status.
  if (reply.rfind("HTTP/1.0 200", 0) != 0) return std::nullopt;
  const std::string marker = "Document Id: ";
  const std::size_t at = reply.find(marker);
  if (at == std::string::npos) return std::nullopt;
  // atoi reads the digits straight after the marker.
  return std::atoi(reply.c_str() + at + marker.size());
}

std::vector<std::string> CheckArchive(const std::filesystem::path& dataFolder,
                                      const std::map<int, MarkedDocument>& accepted) {
  std::vector<std::string> faults;
  WordStore words(dataFolder / "words.gdbm");
  if (!words.Open()) faults.push_back("words.gdbm cannot be opened: " + std::string(gdbm_strerror(gdbm_errno)));
  for (const auto& [id, document] : accepted) {
    const std::filesystem::path file = dataFolder / (std::to_string(id) + ".ps");
    if (!std::filesystem::exists(file) || ReadFile(file) != document.body) {
      faults.push_back("document " + std::to_string(id) + " is not stored as it was sent");
    }
    // The set removes repeated words, so a word drawn twice must still hold the id exactly once.
    for (const std::string& word : std::set<std::string>(document.words.begin(), document.words.end())) {
      const std::vector<int> ids = words.Ids(word);
      const auto count = std::count(ids.begin(), ids.end(), id);
      if (count != 1) {
        faults.push_back("word " + word + " holds document " + std::to_string(id) + " " + std::to_string(count) +
                         " times");
        break;  // one line per document is enough
      }
    }
  }
  // Files with either suffix left in the data folder are reported.
  for (const char* suffix : {".q", ".part"}) {
    for (const std::string& name : FilesEndingWith(dataFolder, suffix)) faults.push_back(name + " is left");
  }
  return faults;
}

std::vector<int> WordIds(const std::filesystem::path& dataFolder, const std::string& word) {
  return WordStore(dataFolder / "words.gdbm").Ids(word);
}

// The key is the id as 4 little-endian bytes; the result is false when the file cannot be opened
// as well as when the key is absent.
bool HasTitleRecord(const std::filesystem::path& dataFolder, int id) {
  GDBM_FILE database = gdbm_open((dataFolder / "docTitles.gdbm").c_str(), 0, GDBM_READER | GDBM_NOLOCK, 0, nullptr);
  if (database == nullptr) return false;
  char bytes[4];
  PutLittleEndian32(id, bytes);
  datum key{bytes, 4};
  const bool found = gdbm_exists(database, key) != 0;
  gdbm_close(database);
  return found;
}

namespace {

// Reads every record; true when gdbm then reports the file damaged.
bool NeedsRecoveryWhenRead(const std::filesystem::path& file) {
  // When the open fails, the file is reported as not damaged.
  GDBM_FILE database = gdbm_open(file.c_str(), 0, GDBM_WRITER | GDBM_NOLOCK, 0, nullptr);
  if (database == nullptr) return false;
  datum key = gdbm_firstkey(database);
  while (key.dptr != nullptr) {
    // The next key must be fetched before the current one is freed, because gdbm_nextkey needs the
    // current key.
    datum next = gdbm_nextkey(database, key);
    std::free(key.dptr);
    key = next;
  }
  const bool damaged = gdbm_needs_recovery(database) != 0;
  gdbm_close(database);
  return damaged;
}

}  // namespace

// Tries 512-byte blocks from offset 1024 upward, filling each with a fixed byte in a trial copy,
// and writes the first damaged copy that gdbm reports as needing recovery over the file. For a
// 4096-byte file it tries the six offsets from 1024 to 3584. If no block works, the file stays
// untouched and the result is false.
bool DamageGdbmFile(const std::filesystem::path& file) {
  constexpr std::size_t kBlock = 512;
  const std::string original = ReadFile(file);
  const std::filesystem::path trial = file.string() + ".trial";
  // The header and the directory come first; buckets follow.
  for (std::size_t offset = 2 * kBlock; offset + kBlock <= original.size(); offset += kBlock) {
    std::string damaged = original;
    damaged.replace(offset, kBlock, kBlock, '\xA5');
    WriteFile(trial, damaged);
    if (NeedsRecoveryWhenRead(trial)) {
      WriteFile(file, damaged);
      std::filesystem::remove(trial);
      return true;
    }
  }
  std::filesystem::remove(trial);
  return false;
}

// Returns bare file names, sorted; a name equal to the suffix itself also counts.
std::vector<std::string> FilesEndingWith(const std::filesystem::path& folder, const std::string& suffix) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
