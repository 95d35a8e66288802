/*
 * Runs the submit command. It checks the server address and makes every path except "-" absolute
 * before moving into a fresh private folder, so relative names still reach the user's files. With
 * a watch folder it hands over to WatchFolder. Otherwise one Submitter sends the files in turn:
 * results go to standard output, failures to standard error, and the exit status is 0, 1 or 2.
 */
#include "submit/SubmitCommand.h"

#include <cstdio>
#include <filesystem>

#include "platform/CurrentProcess.h"
#include "server/search/PrivateFolder.h"
#include "submit/Submitter.h"
#include "submit/WatchFolder.h"

std::string SubmitCommand::ProgressBar(std::size_t done, std::size_t total, std::size_t width) {
  // An empty list shows a full bar. Otherwise the division rounds down: 1 of 4 at width 8 fills
  // 8/4 = 2 places.
  const std::size_t filled = total == 0 ? width : done * width / total;
  return "[" + std::string(filled, '#') + std::string(width - filled, ' ') + "] " + std::to_string(done) + "/" +
         std::to_string(total);
}

int SubmitCommand::Run(const SubmitOptions& options, const std::string& program) {
  std::optional<ServerAddress> server = ServerAddress::Parse(options.server);
  if (!server) {
    std::fprintf(stderr, "docuvelle-submit: the server must be given as http://HOST[:PORT], not %s\n",
                 options.server.c_str());
    return 2;
  }
  // The conversions log their troubles the way the server does, into the
  // current folder; a folder of our own keeps that out of the user's.
  auto absolute = [](const std::string& path) {
    std::error_code ignored;
    // "-" means standard input, so it is kept as it is.
    return path == "-" ? path : std::filesystem::absolute(path, ignored).string();
  };
  const std::string watchFolder = options.watchFolder.empty() ? "" : absolute(options.watchFolder);
  std::vector<std::string> paths;
  for (const std::string& file : options.files) paths.push_back(absolute(file));
  std::optional<PrivateFolder> workFolder = PrivateFolder::Make();
  // A nonzero result from ChangeFolder counts as failure, like having no folder at all.
  if (!workFolder || platform::ChangeFolder(workFolder->Path()) != 0) {
    std::fprintf(stderr, "docuvelle-submit: no temporary folder to work in\n");
    return 1;
  }

  Submitter submitter(*server, program);
  // The watch loop's result becomes the exit status; the file-by-file path below never runs.
  if (!watchFolder.empty()) return WatchFolder(watchFolder, submitter, options.keywords).Run();

  const bool showProgress = options.files.size() > 1 && platform::StandardErrorIsTerminal();
  std::size_t failed = 0;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    const std::string& file = options.files[i];
    if (showProgress) {
      // "\r" returns to the line start and "\033[K" clears it, so each bar overwrites the last; i
      // counts the files done before this one.
      std::fprintf(stderr, "\r\033[K%s %s", ProgressBar(i, options.files.size()).c_str(), file.c_str());
      std::fflush(stderr);
    }
    const SubmitOutcome outcome = submitter.SubmitFile(paths[i], options.title, options.keywords);
    // The bar is cleared before the outcome prints, so the two do not share a line.
    if (showProgress) std::fprintf(stderr, "\r\033[K");
    if (outcome.stored) {
      std::printf("%s: document %d, %s\n", file.c_str(), outcome.documentId, outcome.searchLink.c_str());
      std::fflush(stdout);
    } else {
      ++failed;
      std::fprintf(stderr, "docuvelle-submit: %s: %s\n", file.c_str(), outcome.failure.c_str());
    }
  }
  if (showProgress) std::fprintf(stderr, "%s\n", ProgressBar(options.files.size(), options.files.size()).c_str());
  // The count of failures is printed only when there were several files.
  if (failed > 0 && options.files.size() > 1) {
    std::fprintf(stderr, "docuvelle-submit: %zu of %zu files failed\n", failed, options.files.size());
  }
  return failed == 0 ? 0 : 1;
}
