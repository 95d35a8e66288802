/*
 * Parses the command line into SubmitOptions in one pass. Plain words, "-" and everything after
 * "--" are files. Each of the four value options takes the next argument, and a repeated option
 * keeps its last value. After the pass, help skips every check. Otherwise exactly one of files and
 * watch folder must be given, and a title may not go with a watch folder.
 */
#include "submit/SubmitOptions.h"

const char* SubmitOptions::Usage() {
  return "usage: docuvelle-submit [--server URL] [--title TITLE] [--keywords \"WORD ...\"] FILE...\n"
         "       docuvelle-submit [--server URL] [--keywords \"WORD ...\"] --watch FOLDER\n"
         "Files may be PDF, PostScript or UTF-8 text; \"-\" reads standard input.\n"
         "The server defaults to http://localhost:8080.\n";
}

std::optional<SubmitOptions> SubmitOptions::Parse(const std::vector<std::string>& args, std::string& error) {
  SubmitOptions options;
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The empty test comes before arg[0], so an empty argument is taken as a file name.
    if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    // Maps each value option to the field it fills; nullptr marks an unknown option.
    std::string* value = arg == "--server" ? &options.server
                         : arg == "--title" ? &options.title
                         : arg == "--keywords" ? &options.keywords
                         : arg == "--watch" ? &options.watchFolder
                                            : nullptr;
    if (value == nullptr) {
      error = "unknown option " + arg;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    *value = args[++i];
  }
  if (options.help) return options;
  // Equal emptiness means both are given or neither is; the message tells which.
  if (options.watchFolder.empty() == options.files.empty()) {
    error = options.files.empty() ? "no file to submit" : "--watch takes no files";
    return std::nullopt;
  }
  if (!options.watchFolder.empty() && !options.title.empty()) {
    error = "--title does not go with --watch (each file is filed under its own title)";
    return std::nullopt;
  }
  return options;
}
