// The word store against SQLite FTS5 on the same texts, side by side in
// one run:
//   bulk    every document queued at once and recorded by the indexer
//           thread; FTS5 inserts them in one transaction;
//   trickle documents arrive at a fixed rate on top of the bulk store and
//           are recorded as they come; FTS5 commits once per arrival;
//   search  1-, 2- and 3-word searches of frequent, middling and rare
//           words, ranked by the number of words matched (first page).
// Prints times, file sizes and the ratio ours / FTS5.
//
//   word_store_bench [--docs=N] [--trickle=M] [--rate=R] [--dir=FOLDER]
// N documents in bulk (default 2000), then M more (default 0) arriving at
// R per second (default 20). FOLDER (default /var/tmp) gets a temporary
// folder that is removed at the end. B, C and M set gdbm's block size for
// new files, its bucket cache (0: gdbm adjusts it) and memory mapping.
// --store-only records the bulk documents straight from memory through the
// dictionary's batches, as the indexer makes them (no document files, no
// entry files), to measure the store alone or to fill a large one fast.
#include <gdbm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchCorpus.h"
#include "bench/Fts5Store.h"
#include "server/indexing/EntryFile.h"
#include "server/indexing/IndexerThread.h"
#include "server/search/MatchCounts.h"
#include "server/stores/Dictionary.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kQueriesPerRow = 200;
constexpr int kPageSize = 25;

struct Options {
  int documents = 2000;
  int trickle = 0;
  double rate = 20;
  std::string dir = "/var/tmp";
  IndexFile::Tuning tuning = Dictionary::kTuning;
  bool storeOnly = false;
};

Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, "--docs=", 7) == 0) options.documents = std::max(1, std::atoi(arg + 7));
    else if (std::strncmp(arg, "--trickle=", 10) == 0) options.trickle = std::max(0, std::atoi(arg + 10));
    else if (std::strncmp(arg, "--rate=", 7) == 0) options.rate = std::max(0.1, std::atof(arg + 7));
    else if (std::strncmp(arg, "--dir=", 6) == 0) options.dir = arg + 6;
    else if (std::strcmp(arg, "--store-only") == 0) options.storeOnly = true;
    else if (std::strncmp(arg, "--block=", 8) == 0) options.tuning.blockSize = std::atoi(arg + 8);
    else if (std::strncmp(arg, "--cache=", 8) == 0) options.tuning.cacheSize = std::atoi(arg + 8);
    else if (std::strncmp(arg, "--mmap=", 7) == 0) options.tuning.memoryMapped = std::atoi(arg + 7) != 0;
    else {
      std::fprintf(stderr, "usage: %s [--docs=N] [--trickle=M] [--rate=R] [--dir=FOLDER] [--block=B] [--cache=C] [--mmap=0|1] [--store-only]\n",
                   argv[0]);
      std::exit(2);
    }
  }
  return options;
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }
double Millis(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }
double MegaBytes(const fs::path& file) { return static_cast<double>(fs::file_size(file)) / 1e6; }

// The fraction-th smallest of the samples (0.5: the median).
double Percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(at, samples.size() - 1)];
}

std::string DocumentPath(const fs::path& folder, int id) { return (folder / (std::to_string(id) + ".ps")).string(); }

// A stored document as the submitting side marks it: one text line per
// line of the corpus text.
void WriteDocument(const fs::path& folder, int id, const std::string& text) {
  std::string content = "%!PS-Adobe-3.0\n";
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    content += "%%(TX)" + text.substr(at, stop - at) + "\n";
    at = stop + 1;
  }
  std::ofstream(DocumentPath(folder, id), std::ios::binary) << content;
}

// The live bytes of a closed gdbm file: the sum of its keys and values.
double LiveMegaBytes(const fs::path& file) {
  GDBM_FILE database = gdbm_open(file.c_str(), 0, GDBM_READER, 0, nullptr);
  if (database == nullptr) return 0;
  double bytes = 0;
  datum key = gdbm_firstkey(database);
  while (key.dptr != nullptr) {
    datum value = gdbm_fetch(database, key);
    bytes += key.dsize + value.dsize;
    std::free(value.dptr);
    datum next = gdbm_nextkey(database, key);
    std::free(key.dptr);
    key = next;
  }
  gdbm_close(database);
  return bytes / 1e6;
}

class Run {
 public:
  Run(const Options& options, const BenchCorpus& corpus) : options_(options), corpus_(corpus) {
    std::string pattern = options.dir + "/docuvelle-wordstore-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    folder_ = pattern;
    fs::create_directory(folder_ / "data");
    dictionary_ = std::make_unique<Dictionary>(Data().string(), true, options.tuning);
    if (!dictionary_->opened()) std::exit(1);
    full_ = std::make_unique<Fts5Store>((folder_ / "full.db").string(), "full");
    none_ = std::make_unique<Fts5Store>((folder_ / "none.db").string(), "none");
  }
  ~Run() {
    dictionary_.reset();
    fs::remove_all(folder_);
  }

  const fs::path& Folder() const { return folder_; }

  void Bulk() {
    const int count = options_.documents;
    const double ours = options_.storeOnly ? RecordFromMemory() : RecordThroughIndexer();
    const double full = InsertAll(*full_, 1, count);
    const double none = InsertAll(*none_, 1, count);
    std::printf("gdbm: block size %d, cache %d buckets%s, %s\n", options_.tuning.blockSize,
                options_.tuning.cacheSize, options_.tuning.cacheSize == 0 ? " (automatic)" : "",
                options_.tuning.memoryMapped ? "memory-mapped" : "read and write calls");
    std::printf("bulk %d documents%s\n", count,
                options_.storeOnly ? ", ours straight from memory in the indexer's batches" : "");
    std::printf("  recording      ours %9.2f s   fts5(full) %7.2f s   fts5(none) %7.2f s   ratio %.1f / %.1f\n", ours,
                full, none, ours / full, ours / none);
    if (durable_ > 0) {
      std::printf("  first batch durable after %.2f s (ratio %.1f / %.1f); the rest deletes its entry files\n", durable_,
                  durable_ / full, durable_ / none);
    }
    PrintSizes();
  }

  void Trickle() {
    const int first = options_.documents + 1;
    const int count = options_.trickle;
    if (count == 0) return;
    for (int id = first; id < first + count; ++id) WriteDocument(Data(), id, corpus_.Documents()[id - 1]);
    IndexerThread indexer;
    indexer.Setup(dictionary_.get(), Data().string());
    indexer.Launch();
    const auto pause = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options_.rate));
    std::deque<std::pair<int, Clock::time_point>> pending;
    std::vector<double> latencies;
    std::size_t maxBacklog = 0;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count || !pending.empty();) {
      if (i < count && Clock::now() >= start + pause * i) {
        const int id = first + i++;
        indexer.Add(DocumentPath(Data(), id), id, false);
        pending.emplace_back(id, Clock::now());
        maxBacklog = std::max(maxBacklog, pending.size());
      }
      // An entry file goes once its document is durable in the word store.
      while (!pending.empty() && !fs::exists(EntryFile::Name(Data().string(), std::to_string(pending.front().first)))) {
        latencies.push_back(Seconds(Clock::now() - pending.front().second));
        pending.pop_front();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double ours = Seconds(Clock::now() - start);
    indexer.Shutdown();
    std::vector<double> commits;
    for (int id = first; id < first + count; ++id) {
      const Clock::time_point began = Clock::now();
      full_->Begin();
      full_->Insert(id, corpus_.Documents()[id - 1]);
      full_->Commit();
      none_->Begin();
      none_->Insert(id, corpus_.Documents()[id - 1]);
      none_->Commit();
      commits.push_back(Millis(Clock::now() - began) / 2);
    }
    std::printf("trickle %d documents at %.0f/s onto %d\n", count, options_.rate, options_.documents);
    std::printf("  ours: %.1f s for %.1f s of arrivals, backlog at most %zu, arrival to durable p50 %.2f s p99 %.2f s "
                "max %.2f s\n",
                ours, Seconds(pause * count), maxBacklog, Percentile(latencies, 0.5), Percentile(latencies, 0.99),
                Percentile(latencies, 1.0));
    std::printf("  fts5: insert+commit per arrival p50 %.1f ms p99 %.1f ms\n", Percentile(commits, 0.5),
                Percentile(commits, 0.99));
    PrintSizes();
  }

  void Searches() {
    std::printf("search, first page of %d, %d queries each      ours p50 / p99 ms     fts5(full) p50 / p99 ms\n",
                kPageSize, kQueriesPerRow);
    struct Band {
      const char* name;
      int firstRank;
      int lastRank;
    };
    const Band bands[] = {{"frequent", 0, 9}, {"middling", 100, 199}, {"rare", 20000, BenchCorpus::kVocabularySize - 1}};
    std::mt19937 random(7);
    int mismatches = 0;
    for (int words = 1; words <= 3; ++words) {
      for (const Band& band : bands) {
        const std::vector<std::string> pool = corpus_.UsedWords(band.firstRank, band.lastRank);
        std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
        std::vector<double> ours;
        std::vector<double> peer;
        for (int q = 0; q < kQueriesPerRow; ++q) {
          std::vector<std::string> query;
          for (int w = 0; w < words; ++w) query.push_back(pool[pick(random)]);
          Clock::time_point start = Clock::now();
          const std::vector<std::int32_t> page = OurSearch(query);
          ours.push_back(Millis(Clock::now() - start));
          start = Clock::now();
          const std::vector<std::int32_t> theirs = full_->Search(query, kPageSize);
          peer.push_back(Millis(Clock::now() - start));
          if (page != theirs) ++mismatches;
        }
        std::printf("  %d word%s %-9s                          %8.2f / %8.2f    %8.2f / %8.2f\n", words,
                    words == 1 ? " " : "s", band.name, Percentile(ours, 0.5), Percentile(ours, 0.99),
                    Percentile(peer, 0.5), Percentile(peer, 0.99));
      }
    }
    std::printf("  first pages that differ from fts5's: %d\n", mismatches);
  }

  void LiveData() {
    dictionary_.reset();  // closes words.gdbm
    const fs::path words = Data() / "words.gdbm";
    const double live = LiveMegaBytes(words);
    std::printf("words.gdbm %.1f MB holds %.1f MB of keys and values: %.1fx\n", MegaBytes(words), live,
                MegaBytes(words) / live);
  }

 private:
  fs::path Data() const { return folder_ / "data"; }

  double RecordThroughIndexer() {
    const int count = options_.documents;
    for (int id = 1; id <= count; ++id) WriteDocument(Data(), id, corpus_.Documents()[id - 1]);
    IndexerThread indexer;
    indexer.Setup(dictionary_.get(), Data().string());
    Clock::time_point start = Clock::now();
    for (int id = 1; id <= count; ++id) indexer.Add(DocumentPath(Data(), id), id, false);
    std::printf("queueing %d documents with their entry files took %.1f s (not counted)\n", count,
                Seconds(Clock::now() - start));
    start = Clock::now();
    indexer.Launch();
    // The first document's entry file goes once its batch is durable (and
    // searchable); the rest of the time deletes the batch's entry files.
    const std::string firstEntry = EntryFile::Name(Data().string(), "1");
    while (fs::exists(firstEntry)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    durable_ = Seconds(Clock::now() - start);
    indexer.Shutdown();
    return Seconds(Clock::now() - start);
  }

  // What the indexer does with a backlog, without the files: batches of up
  // to 64 MiB of words, each synced, the store compacted between them when
  // due.
  double RecordFromMemory() {
    constexpr std::size_t kBatchMemory = 64u << 20;
    const Clock::time_point start = Clock::now();
    WordBatch words;
    for (int id = 1; id <= options_.documents; ++id) {
      words.AddText(corpus_.Documents()[id - 1], id);
      if (words.MemoryBytes() < kBatchMemory && id < options_.documents) continue;
      dictionary_->Record(words);
      dictionary_->Sync();
      words = WordBatch();
      if (dictionary_->CompactionDue()) dictionary_->Compact();
    }
    return Seconds(Clock::now() - start);
  }

  double InsertAll(Fts5Store& store, int first, int count) {
    const Clock::time_point start = Clock::now();
    store.Begin();
    for (int id = first; id < first + count; ++id) store.Insert(id, corpus_.Documents()[id - 1]);
    store.Commit();
    return Seconds(Clock::now() - start);
  }

  // What the search handler does: every word looked up, the documents
  // ranked by words matched; only the first page is kept here.
  std::vector<std::int32_t> OurSearch(const std::vector<std::string>& words) {
    MatchCounts counts;
    for (const std::string& word : words) {
      std::unique_ptr<WordEntry> entry = dictionary_->Find(word.data(), static_cast<int>(word.size()));
      if (entry) counts.Add(entry->Ids());
    }
    const std::vector<std::uint32_t> ranked = counts.Ranked();
    const std::size_t shown = std::min<std::size_t>(ranked.size(), kPageSize);
    return std::vector<std::int32_t>(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown));
  }

  void PrintSizes() {
    const double ours = MegaBytes(Data() / "words.gdbm");
    const double full = MegaBytes(folder_ / "full.db");
    const double none = MegaBytes(folder_ / "none.db");
    std::printf("  size           ours %7.1f MB   fts5(full) %7.1f MB   fts5(none) %7.1f MB   ratio %.1f / %.1f\n", ours,
                full, none, ours / full, ours / none);
  }

  const Options& options_;
  const BenchCorpus& corpus_;
  fs::path folder_;
  std::unique_ptr<Dictionary> dictionary_;
  std::unique_ptr<Fts5Store> full_;
  std::unique_ptr<Fts5Store> none_;
  double durable_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = ReadOptions(argc, argv);
  const BenchCorpus corpus(options.documents + options.trickle);
  const fs::path previous = fs::current_path();
  {
    Run run(options, corpus);
    // The server's log goes to the current folder: into the run's, which
    // goes at the end.
    fs::current_path(run.Folder());
    run.Bulk();
    run.Trickle();
    run.Searches();
    run.LiveData();
    fs::current_path(previous);
  }
  return 0;
}
