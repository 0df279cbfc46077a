// The include order of the source folders: every `#include "..."` of src/ that names a file of
// src/ must point to the file's own folder or to one the table in docs/architecture.md allows
// for that folder. The table is read from the document, so the page and the check cannot
// disagree; a folder missing from the table is itself a violation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folder (relative to src/, "." for src/ itself) -> the folders it may include from.
using TLayerTable = std::map<std::string, std::set<std::string>>;

// The lines between "```layers" and "```": "folder: allowed allowed ...".
TLayerTable ParseLayerTable(std::istream& document) {
  TLayerTable table;
  std::string line;
  bool inside = false;
  while (std::getline(document, line)) {
    if (!inside) {
      inside = line == "```layers";
      continue;
    }
    if (line == "```") break;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::set<std::string>& allowed = table[line.substr(0, colon)];
    std::istringstream words(line.substr(colon + 1));
    for (std::string word; words >> word;) allowed.insert(word);
  }
  return table;
}

struct TSourceFile {
  std::string Path;  // relative to src/, e.g. "data/rows.h"
  std::string Text;
};

std::string FolderOf(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Every include of `files` that leaves its folder for one the table does not allow, as
// "src/<file>:<line>: <folder> -> <included folder> (<include>)". `exists` tells whether an
// included path is a file of src/ (system and library headers are not checked here).
template <class TExists>
std::vector<std::string> Violations(const TLayerTable& table, const std::vector<TSourceFile>& files,
                                    TExists exists) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> found;
  std::set<std::string> unplaced;
  for (const TSourceFile& file : files) {
    const std::string folder = FolderOf(file.Path);
    const auto rules = table.find(folder);
    if (rules == table.end()) {
      if (unplaced.insert(folder).second)
        found.push_back("src/" + folder + ": the folder has no row in the layer table");
      continue;
    }
    std::istringstream lines(file.Text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, kInclude) || !exists(match[1].str())) continue;
      const std::string target = FolderOf(match[1].str());
      if (target == folder || rules->second.count(target)) continue;
      found.push_back("src/" + file.Path + ":" + std::to_string(number) + ": " + folder + " -> " + target +
                      " (" + match[1].str() + ")");
    }
  }
  return found;
}

std::vector<TSourceFile> SourceFiles(const fs::path& root) {
  std::vector<TSourceFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    files.push_back({fs::relative(entry.path(), root).string(), text.str()});
  }
  return files;
}

}  // namespace

TEST(Layering, EveryIncludeOfTheSourceFollowsTheLayerTable) {
  std::ifstream document(VESK_SOURCE_DIR "/docs/architecture.md");
  ASSERT_TRUE(document) << "docs/architecture.md is missing";
  const TLayerTable table = ParseLayerTable(document);
  ASSERT_FALSE(table.empty()) << "docs/architecture.md has no ```layers table";
  const fs::path root = VESK_SOURCE_DIR "/src";
  const auto violations =
      Violations(table, SourceFiles(root), [&](const std::string& path) { return fs::is_regular_file(root / path); });
  std::string listed;
  for (const std::string& violation : violations) listed += violation + "\n";
  EXPECT_TRUE(violations.empty()) << listed;
}

// The check itself, on a small tree: an upward include is named with its file and line, a
// folder's own files and allowed folders pass, outside headers are ignored, and a folder the
// table does not know is reported once.
TEST(Layering, AnIncludeAgainstTheTableIsNamedWithItsFileAndLine) {
  std::istringstream document(
      "Some text.\n```layers\nplatform/db:\ndata: platform/db\nscreens: data platform/db\n```\nafter: x\n");
  const TLayerTable table = ParseLayerTable(document);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_FALSE(table.count("after"));
  const std::set<std::string> known = {"platform/db/query.h", "data/rows.h", "screens/page.h", "new/thing.h"};
  const auto exists = [&](const std::string& path) { return known.count(path) > 0; };
  struct {
    const char* name;
    std::vector<TSourceFile> files;
    std::vector<std::string> expected;
  } cases[] = {
      {"downward and own-folder includes pass",
       {{"data/rows.cpp", "#include \"data/rows.h\"\n#include \"platform/db/query.h\"\n#include <vector>\n"},
        {"screens/page.cpp", "#include \"data/rows.h\"\n"}},
       {}},
      {"an upward include is named",
       {{"data/rows.h", "// rows\n#pragma once\n  #  include \"screens/page.h\"\n"}},
       {"src/data/rows.h:3: data -> screens (screens/page.h)"}},
      {"a skipped layer needs its own row",
       {{"platform/db/query.cpp", "#include \"data/rows.h\"\n"}},
       {"src/platform/db/query.cpp:1: platform/db -> data (data/rows.h)"}},
      {"a header that is not a file of the source is not checked",
       {{"data/rows.cpp", "#include \"gtest/gtest.h\"\n#include \"db_credentials.h\"\n"}},
       {}},
      {"an unknown folder is reported once",
       {{"new/thing.h", "#include \"data/rows.h\"\n"}, {"new/thing.cpp", "#include \"new/thing.h\"\n"}},
       {"src/new: the folder has no row in the layer table"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Violations(table, c.files, exists), c.expected);
  }
}
