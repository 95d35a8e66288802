/*
 * Wraps one SQLite database holding an FTS5 table named docs. The constructor creates the table
 * and prepares one insert statement and three search statements, for one to three words. Insert
 * and Search bind, step and reset those statements for reuse, and the destructor finalizes them
 * before closing. Begin and Commit bracket inserts in a transaction, and any SQLite error prints a
 * message and aborts.
 */
#include "bench/Fts5Store.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(sqlite3* database, const char* what) {
  std::fprintf(stderr, "sqlite: %s: %s\n", what, database ? sqlite3_errmsg(database) : "no database");
  std::abort();
}

// One MATCH per word, so that a document's count is the number of words
// it holds, as the server's ranking counts them.
std::string SearchSql(int wordCount) {
  std::string sql = "SELECT rowid FROM (";
  for (int i = 0; i < wordCount; ++i) {
    if (i > 0) sql += " UNION ALL ";
    sql += "SELECT rowid FROM docs WHERE docs MATCH ?" + std::to_string(i + 1);
  }
  // For two words this reads SELECT rowid FROM (… MATCH ?1 UNION ALL … MATCH ?2) GROUP BY rowid
  // ORDER BY count(*) DESC, rowid ASC LIMIT ?3, so the page size binds to the parameter after the
  // last word.
  sql += ") GROUP BY rowid ORDER BY count(*) DESC, rowid ASC LIMIT ?" + std::to_string(wordCount + 1);
  return sql;
}

}  // namespace

Fts5Store::Fts5Store(const std::string& path, const std::string& detail) {
  if (sqlite3_open(path.c_str(), &database_) != SQLITE_OK) Fail(database_, "open");
  Execute(("CREATE VIRTUAL TABLE docs USING fts5(body, detail=" + detail + ")").c_str());
  insert_ = Prepare("INSERT INTO docs(rowid, body) VALUES (?1, ?2)");
  // searches_[k] is the statement for k + 1 words, the index Search computes from words.size() -
  // 1.
  for (int words = 1; words <= 3; ++words) searches_.push_back(Prepare(SearchSql(words)));
}

Fts5Store::~Fts5Store() {
  sqlite3_finalize(insert_);
  for (sqlite3_stmt* search : searches_) sqlite3_finalize(search);
  sqlite3_close(database_);
}

void Fts5Store::Begin() { Execute("BEGIN"); }

void Fts5Store::Commit() { Execute("COMMIT"); }

void Fts5Store::Insert(std::int32_t id, const std::string& text) {
  sqlite3_bind_int(insert_, 1, id);
  // SQLITE_STATIC makes SQLite use the caller's bytes without copying, which holds here because
  // the step runs before this call returns.
  sqlite3_bind_text(insert_, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  if (sqlite3_step(insert_) != SQLITE_DONE) Fail(database_, "insert");
  sqlite3_reset(insert_);
}

std::vector<std::int32_t> Fts5Store::Search(const std::vector<std::string>& words, int pageSize) {
  // Zero words, or more than three, give an empty page without touching SQLite.
  if (words.empty() || words.size() > searches_.size()) return {};
  sqlite3_stmt* search = searches_[words.size() - 1];
  // Quoted, so that no word is read as an FTS5 operator.
  std::vector<std::string> quoted;
  for (const std::string& word : words) quoted.push_back('"' + word + '"');
  // quoted must outlive the step because its strings are bound with SQLITE_STATIC; it lives until
  // the function returns.
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    sqlite3_bind_text(search, static_cast<int>(i + 1), quoted[i].data(), static_cast<int>(quoted[i].size()),
                      SQLITE_STATIC);
  }
  sqlite3_bind_int(search, static_cast<int>(words.size() + 1), pageSize);
  std::vector<std::int32_t> ids;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(search)) == SQLITE_ROW) ids.push_back(sqlite3_column_int(search, 0));
  // Any end other than SQLITE_DONE aborts; the reset after it readies the statement for the next
  // search.
  if (step != SQLITE_DONE) Fail(database_, "search");
  sqlite3_reset(search);
  return ids;
}

void Fts5Store::Execute(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(database_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, message ? message : "");
    std::abort();
  }
}

sqlite3_stmt* Fts5Store::Prepare(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused many times.
  if (sqlite3_prepare_v3(database_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    Fail(database_, sql.c_str());
  }
  return statement;
}
