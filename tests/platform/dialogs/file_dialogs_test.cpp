/*
 * Tests the zenity file dialog in two ways: the argument list built from a caption, a filter and a
 * default name, and the outcome of really running the program. For the second, TFakeZenity puts a
 * shell script called zenity first in PATH, and each case's script sets what it prints and how it
 * exits. The tests then check how RunFileDialog reads a chosen path, several paths, a cancel, a
 * display error and a missing program.
 */
#include "platform/dialogs/file_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/text/encoding.h"

TEST(FileDialogs, ZenityArgumentsFromFilter) {
  // The filter alternates descriptions and patterns around "|". Each pair becomes one
  // --file-filter, with ";" between patterns turned into a space. An empty default name adds no
  // --filename.
  const auto open = ZenityArguments(false, "Открыть тест", "Документы Word|*.doc;*.docx|Все файлы|*.*", "");
  EXPECT_EQ(open, (std::vector<std::string>{
                      "zenity", "--file-selection", "--title=Открыть тест",
                      "--file-filter=Документы Word | *.doc *.docx",
                      "--file-filter=Все файлы | *.*"}));
  // An empty filter adds no --file-filter; saving adds --save and --confirm-overwrite before the
  // default name.
  const auto save = ZenityArguments(true, "Сохранить", "", "Ёлкина.xlsx");
  EXPECT_EQ(save, (std::vector<std::string>{"zenity", "--file-selection",
                                            "--title=Сохранить", "--save",
                                            "--confirm-overwrite",
                                            "--filename=Ёлкина.xlsx"}));
  // The fifth argument asks for several files, and the newline separator lets a "|" stay inside a
  // returned name.
  const auto several = ZenityArguments(false, "t", "", "", true);
  EXPECT_EQ(several, (std::vector<std::string>{"zenity", "--file-selection", "--title=t", "--multiple",
                                               "--separator=\n"}));
}

namespace {

// Puts a fake zenity first in PATH for the life of the object.
class TFakeZenity {
 public:
  // The directory carries the process id so concurrent test processes never share one script. The
  // old PATH is kept, empty when unset, for the destructor to restore.
  explicit TFakeZenity(const std::string& body)
      : Dir(std::filesystem::temp_directory_path() / ("vesk_zenity_" + std::to_string(getpid()))),
        OldPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
    std::filesystem::create_directories(Dir);
    const auto script = Dir / "zenity";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    // owner_all includes the execute bit, without which the script could not be run from PATH.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Prepending puts this directory ahead of any real zenity.
    setenv("PATH", (Dir.string() + ":" + OldPath).c_str(), 1);
  }
  ~TFakeZenity() {
    // PATH is restored before the directory is removed, so no lookup can land on a deleted script.
    setenv("PATH", OldPath.c_str(), 1);
    std::filesystem::remove_all(Dir);
  }

 private:
  std::filesystem::path Dir;
  std::string OldPath;
};

}  // namespace

TEST(FileDialogs, OutcomesOfTheSubprocess) {
  const std::string chosen = "/home/u/\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB8\xD0\xBD\xD0\xB0.docx";  // UTF-8 "Ёлкина"
  struct {
    const char* id;
    std::string script;
    TFileDialogResult::TStatus status;
    std::string path;
  } cases[] = {
      {"chosen", "echo '" + chosen + "'", TFileDialogResult::Chosen, chosen},
      {"cancelled", "exit 1", TFileDialogResult::Cancelled, ""},
      {"no display", "echo 'cannot open display' >&2; exit 255", TFileDialogResult::Unavailable, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // A new script per case; it is removed when the iteration ends.
    TFakeZenity zenity(c.script);
    // Exit 1 is a cancel, while exit 255 with a display complaint is Unavailable, so an empty Path
    // alone does not tell them apart.
    const TFileDialogResult result = RunFileDialog(false, "t", "", "");
    EXPECT_EQ(result.Status, c.status);
    EXPECT_EQ(result.Path, c.path);
  }
}

// Several files come one per line; a blank in a name and a "|" stay in the path.
TEST(FileDialogs, SeveralFilesChosenAtOnce) {
  // printf turns the escaped \n into real line breaks; the doubled backslash leaves one backslash
  // in the shell text.
  TFakeZenity zenity("printf '/r/a b.veskres\\n/r/c|d.veskres\\n'");
  const TFileDialogResult result = RunFileDialog(false, "t", "", "", true);
  EXPECT_EQ(result.Status, TFileDialogResult::Chosen);
  EXPECT_EQ(result.Paths, (std::vector<std::string>{"/r/a b.veskres", "/r/c|d.veskres"}));
  // Path is the first of Paths.
  EXPECT_EQ(result.Path, "/r/a b.veskres");
}

TEST(FileDialogs, MissingZenityIsSaidPlainly) {
  const std::string oldPath = std::getenv("PATH");
  // PATH is put back right after the call and before the expectations, so a failed check never
  // leaves later tests without PATH.
  setenv("PATH", "/nonexistent", 1);
  const TFileDialogResult result = RunFileDialog(true, "t", "", "");
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(result.Status, TFileDialogResult::Unavailable);
  // Unavailable alone does not say why; the message must name zenity.
  EXPECT_NE(result.Message.find("zenity"), std::string::npos);
}
