// The peer the word store is measured against: an SQLite FTS5 table of the
// same texts, rowid = document id. Aborts the benchmark on any SQLite
// failure; a benchmark that measured a failing peer would mislead.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

class Fts5Store {
 public:
  // detail is FTS5's "full" (positions kept) or "none" (only which
  // documents hold a word, as the word store keeps).
  Fts5Store(const std::string& path, const std::string& detail);
  ~Fts5Store();
  Fts5Store(const Fts5Store&) = delete;
  Fts5Store& operator=(const Fts5Store&) = delete;

  void Begin();
  void Commit();
  void Insert(std::int32_t id, const std::string& text);
  // The first page of documents holding any of the words, by number of
  // words matched, highest first; among equal counts the smaller id first.
  std::vector<std::int32_t> Search(const std::vector<std::string>& words, int pageSize);

 private:
  void Execute(const char* sql);
  sqlite3_stmt* Prepare(const std::string& sql);

  sqlite3* database_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::vector<sqlite3_stmt*> searches_;  // by number of words - 1
};
