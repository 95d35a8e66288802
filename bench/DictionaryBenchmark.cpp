// Recording and looking up words in the word dictionary over a synthetic
// corpus: documents of 300 words drawn from a 50,000-word vocabulary with
// a Zipf distribution (rank r is drawn with weight 1/r), the way words of
// natural text are spread. Reports documents recorded per second and the
// time to look up a frequent, a middling and a rare word.
//
//   dictionary_bench [--docs=N] [benchmark options]
// N (default 20000, or $DOCUVELLE_BENCH_DOCS) is the number of documents.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCorpus.h"
#include "server/stores/Dictionary.h"

namespace {

constexpr int kVocabularySize = BenchCorpus::kVocabularySize;

int documentCount = 20000;

// The dictionary in a temporary data folder, filled once.
struct Fixture {
  BenchCorpus corpus{documentCount};
  std::filesystem::path folder;
  std::unique_ptr<Dictionary> dictionary;
  bool recorded = false;

  Fixture() {
    char pattern[] = "/tmp/docuvelle-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    folder = pattern;
    dictionary = std::make_unique<Dictionary>(folder.string(), true);
    if (!dictionary->opened()) std::abort();
  }
  ~Fixture() {
    dictionary.reset();
    std::filesystem::remove_all(folder);
  }
  void RecordAll() {
    for (int d = 0; d < documentCount; ++d) dictionary->parseString(corpus.Documents()[d].c_str(), d + 1);
    recorded = true;
  }
};

Fixture* fixture = nullptr;

void RecordDocuments(benchmark::State& state) {
  int next = 0;
  for (auto _ : state) {
    fixture->dictionary->parseString(fixture->corpus.Documents()[next].c_str(), next + 1);
    ++next;
  }
  fixture->recorded = true;
  state.SetItemsProcessed(state.iterations());
  state.counters["words.gdbm_MB"] =
      static_cast<double>(std::filesystem::file_size(fixture->folder / "words.gdbm")) / 1e6;
}

// Looks up, in turn, the recorded words of the given rank range.
void LookUp(benchmark::State& state, int firstRank, int lastRank) {
  if (!fixture->recorded) fixture->RecordAll();
  std::vector<const std::string*> words;
  for (int rank = firstRank; rank <= lastRank && rank < kVocabularySize; ++rank) {
    if (fixture->corpus.Used()[rank]) words.push_back(&fixture->corpus.Vocabulary()[rank]);
  }
  if (words.empty()) {
    state.SkipWithError("no recorded word in that rank range");
    return;
  }
  std::size_t next = 0;
  std::size_t ids = 0;
  for (auto _ : state) {
    const std::string& word = *words[next++ % words.size()];
    auto entry = fixture->dictionary->Find(word.data(), static_cast<int>(word.size()));
    ids += entry ? entry->Ids().size() : 0;
    benchmark::DoNotOptimize(entry);
  }
  state.counters["ids_per_word"] = static_cast<double>(ids) / static_cast<double>(state.iterations());
}

// Takes --docs=N out of the arguments; the rest go to the benchmark library.
void ReadDocumentCount(int& argc, char** argv) {
  if (const char* fromEnvironment = std::getenv("DOCUVELLE_BENCH_DOCS")) documentCount = std::atoi(fromEnvironment);
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--docs=", 7) == 0) {
      documentCount = std::atoi(argv[i] + 7);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  documentCount = std::max(documentCount, 1);
}

}  // namespace

int main(int argc, char** argv) {
  ReadDocumentCount(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Fixture shared;
  fixture = &shared;
  benchmark::RegisterBenchmark("RecordDocuments", RecordDocuments)
      ->Iterations(documentCount)
      ->UseRealTime()  // the file's reads and writes count too
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FindFrequentWord/rank1-10", LookUp, 0, 9)->UseRealTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("FindMiddlingWord/rank100-199", LookUp, 99, 198)->UseRealTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("FindRareWord/rank20000-50000", LookUp, 19999, kVocabularySize - 1)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
