// For the end-to-end tests that stress intake and indexing: documents with
// known words, submission over loopback, and a check of what the data
// folder holds afterwards (read with gdbm itself, after the server ended).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

// A document the indexer understands: a title line and text lines that
// hold the words (letters only, lower case).
struct MarkedDocument {
  std::vector<std::string> words;
  std::string body;
};

// Words drawn from a small vocabulary (so records grow with the archive),
// plus one word of the document's own.
MarkedDocument MakeMarkedDocument(std::mt19937& random, int serial, int wordCount);

// Submits the document to the intake handler; the id from a 200 reply, or
// none (refused, or the connection failed or was cut).
std::optional<int> SubmitDocument(int port, const std::string& title, const std::string& body);

// What a check of the data folder found wrong, one line per fault; empty
// when every accepted document is stored byte for byte, each of its words
// holds its id exactly once, and no entry or staging file is left.
std::vector<std::string> CheckArchive(const std::filesystem::path& dataFolder,
                                      const std::map<int, MarkedDocument>& accepted);

// The ids words.gdbm holds for a word, in stored order.
std::vector<int> WordIds(const std::filesystem::path& dataFolder, const std::string& word);

// True when the title store holds a record for the id.
bool HasTitleRecord(const std::filesystem::path& dataFolder, int id);

// Overwrites one block of the gdbm file with junk, choosing a block that
// makes gdbm report the file as needing recovery when it is read through;
// false when no such block was found.
bool DamageGdbmFile(const std::filesystem::path& file);

// Names in the folder that end with the suffix.
std::vector<std::string> FilesEndingWith(const std::filesystem::path& folder, const std::string& suffix);

}  // namespace testsupport
