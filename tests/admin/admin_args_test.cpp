// vesk-admin's command line: arguments of a command, the table's dispatch, --help and the
// exit codes with their messages, run in-process (no database: the failures come before it).
#include <gtest/gtest.h>

#include <sstream>

#include "admin/admin_command.h"
#include "platform/text/encoding.h"

namespace {

// Each case parses with --discipline and --append as valued options and --dry-run as a flag. A
// good case must not throw and must match the positionals, the option and the flag; a bad case
// must throw with exactly the message.
TEST(AdminArgs, OptionsFlagsAndPositionals) {
  struct TCase {
    std::vector<std::string> Args;
    std::vector<std::string> Positional;
    std::string Discipline;  // "" when not given
    bool DryRun;
    std::string Error;  // "" when the arguments are good
  } cases[] = {
      {{"a.docx", "--discipline", "5", "--dry-run"}, {"a.docx"}, "5", true, ""},
      {{"--discipline=7", "b c.docx"}, {"b c.docx"}, "7", false, ""},
      {{"--", "--odd.docx", "--discipline", "1"}, {"--odd.docx", "--discipline", "1"}, "", false, ""},
      {{"a.docx", "--discipline"}, {}, "", false, "у параметра --discipline нет значения"},
      {{"a.docx", "--force"}, {}, "", false, "неизвестный параметр --force"},
      {{"a.docx", "--dry-run=yes"}, {}, "", false, "неизвестный параметр --dry-run=yes"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.empty() ? "" : c.Args[0] + " ...");
    try {
      const TAdminArgs args = ParseAdminArgs(c.Args, {"--discipline", "--append"}, {"--dry-run"});
      // Reached only without a throw, so a case that expects an error fails here.
      EXPECT_EQ(c.Error, "");
      EXPECT_EQ(args.Positional, c.Positional);
      // An absent option compares as "".
      EXPECT_EQ(args.Option("--discipline") ? *args.Option("--discipline") : "", c.Discipline);
      EXPECT_EQ(args.Has("--dry-run"), c.DryRun);
    } catch (const TAdminError& error) {
      EXPECT_EQ(error.what(), c.Error);
    }
  }
  // PositiveId refuses zero, signs, letters, blanks, trailing text, hex and a value beyond int.
  for (const char* bad : {"0", "-3", "abc", "", "2x", "0x10", " 5", "+5", "99999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(PositiveId(bad, "--discipline"), TAdminError);
  }
  EXPECT_EQ(PositiveId("42", "--append"), 42);
  // An option given twice is refused when it is read, instead of one of the two being taken.
  const TAdminArgs twice = ParseAdminArgs({"--test", "1", "--test", "2"}, {"--test"}, {});
  try {
    twice.Option("--test");
    // This runs only if Option did not throw.
    ADD_FAILURE() << "--test given twice was taken";
  } catch (const TAdminError& error) {
    EXPECT_STREQ(error.what(), "параметр --test указан дважды");
  }
  // A bare CR would make a terminal overwrite the line before it.
  EXPECT_EQ(TerminalText("один\rдва\r\nтри"), "один\nдва\nтри");
}

TEST(AdminRun, ExitCodesAndMessages) {
  // VESK_SOURCE_DIR locates the checked-in fixture documents.
  const std::string fixtures = std::string(VESK_SOURCE_DIR) + "/tests/fixtures/import/";
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    std::string Out, Err;  // UTF-8 fragments expected in each
  } cases[] = {
      {{"--help"}, 0, "vesk-admin import-test FILE --discipline ID [--append TEST_ID] [--dry-run]", ""},
      // The list imports write row by row: their failure does not promise that nothing was written.
      {{"--help"}, 0, "import-students и import-plan записывают строки документа по одной: у них 1 значит,", ""},
      {{}, 1, "", "import-test FILE"},
      {{"import-test", "--help"}, 0, "import-test FILE --discipline ID", ""},
      {{"no-such"}, 1, "", "неизвестная команда no-such"},
      {{"import-test", fixtures + "answers.docx"}, 1, "", "не указана дисциплина (--discipline ID)"},
      {{"import-test", fixtures + "answers.docx", "--discipline", "1", "--append", "0"}, 1, "",
       "значение --append должно быть положительным целым числом, а не «0»"},
      {{"import-test", fixtures + "plain_text.docx", "--discipline", "1", "--dry-run"}, 1, "",
       "vesk-admin import-test: Ошибка при открытии файла: "},
      {{"import-test", fixtures + "heading_only.docx", "--discipline", "1", "--dry-run"}, 1, "",
       "в документе нет вопросов"},
      {{"import-test", fixtures + "answers.docx", "--discipline", "1", "--dry-run"}, 0,
       "Строка 4: ни один ответ не отмечен знаком «+»\nСтрока 5: номер группы «x1» не число", ""},
  };
  // Only fragments are checked: an empty Out or Err always matches, because find("") returns 0.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.empty() ? "(none)" : c.Args[0] + (c.Args.size() > 1 ? " " + c.Args[1] : ""));
    std::ostringstream out, err;
    // All these cases end before any database is needed, so a config path that does not exist is
    // enough.
    EXPECT_EQ(RunAdmin(c.Args, "/nonexistent/", out, err), c.Code);
    EXPECT_NE(out.str().find(c.Out), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(c.Err), std::string::npos) << err.str();
    // Both streams must hold valid UTF-8 even when a command fails.
    EXPECT_TRUE(IsValidUtf8(out.str()) && IsValidUtf8(err.str()));
  }
}

// Every command checks its arguments before it asks for a login: a mistyped line fails at once
// with the reason, and the report command's help lists every report of the program's table.
TEST(AdminRun, ArgumentsAreRefusedBeforeTheLogin) {
  // The list of reports, as every report message ends.
  const std::string reports = "student-card, group-sheet, item-analysis или attempt";
  struct TCase {
    std::vector<std::string> Args;
    std::string Err;  // the whole of stderr
  } cases[] = {
      {{"report"}, "не указан отчёт: " + reports},
      {{"report", "card"}, "неизвестный отчёт «card»: " + reports},
      {{"report", "student-card", "group-sheet"}, "отчёт указывается один, а не «group-sheet»"},
      {{"report", "student-card"}, "не указан --account ID"},
      {{"report", "student-card", "--group", "3"}, "отчёту student-card не нужен параметр --group"},
      {{"report", "student-card", "--account"}, "у параметра --account нет значения"},
      {{"report", "student-card", "--class", "3"}, "неизвестный параметр --class"},
      {{"report", "group-sheet", "--group", "x"}, "значение --group должно быть положительным целым числом, а не «x»"},
      {{"report", "group-sheet", "--group=0x10"},
       "значение --group должно быть положительным целым числом, а не «0x10»"},
      {{"report", "group-sheet", "--group", "3", "--out"}, "у параметра --out нет значения"},
      {{"report", "attempt", "--account", "1", "--test=2"}, "не указан --try N"},
      {{"report", "attempt", "--account", "1", "--test", "2", "--try", "1", "--out", "e.xlsx"},
       "отчёт attempt пишется в файл .docx: укажите --out ИМЯ.docx вместо «e.xlsx»"},
      {{"report", "group-sheet", "--group", "3", "--out", "g"},
       "отчёт group-sheet пишется в файл .xlsx: укажите --out ИМЯ.xlsx вместо «g»"},
      {{"report", "group-sheet", "--group", "3", "--out", ""}, "после --out укажите имя файла"},
      {{"report", "group-sheet", "--group", "3", "--group", "4"}, "параметр --group указан дважды"},
      {{"exam"}, "укажите действие: status или extend"},
      {{"exam", "stop"}, "неизвестное действие 'stop': status или extend"},
      {{"exam", "status", "--minutes", "3"}, "exam status принимает --group, --test, --all и --csv"},
      {{"exam", "status", "--test", "1", "--test", "2"}, "параметр --test указан дважды"},
      {{"exam", "extend", "--account", "1"}, "укажите --account ID --test ID --minutes N"},
      {{"exam", "extend", "--account", "1", "--test", "2", "--minutes", "241"}, "добавить можно от 1 до 240 минут"},
      {{"import-students"}, "не указан файл документа"},
      {{"import-students", "a.docx", "b.docx"}, "файл документа указывается один"},
      {{"import-students", "a.docx", "--check"}, "неизвестный параметр --check"},
      {{"import-plan", "a.docx", "--force"}, "неизвестный параметр --force"},
      {{"set-password"}, "укажите одно имя пользователя: set-password LOGIN (новый пароль читается из первой "
                         "строки стандартного ввода)"},
      {{"set-password", "a", "b"}, "укажите одно имя пользователя: set-password LOGIN (новый пароль читается из "
                                   "первой строки стандартного ввода)"},
  };
  // Every case exits 1 and prints nothing on stdout, and stderr is exactly one line. For example,
  // {"report"} gives "vesk-admin report: не указан отчёт: " followed by the list.
  for (const TCase& c : cases) {
    // Every case has at least one argument, so Args[0] is safe.
    SCOPED_TRACE(c.Args.size() > 1 ? c.Args[0] + " " + c.Args[1] : c.Args[0]);
    std::ostringstream out, err;
    EXPECT_EQ(RunAdmin(c.Args, "/nonexistent/", out, err), 1);
    EXPECT_EQ(err.str(), "vesk-admin " + c.Args[0] + ": " + c.Err + "\n");
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out, err;
  // Help for a command exits 0 without a login.
  EXPECT_EQ(RunAdmin({"report", "--help"}, "/nonexistent/", out, err), 0);
  EXPECT_NE(out.str().find("vesk-admin report student-card --account ID | group-sheet --group ID | item-analysis "
                           "--test ID | attempt --account ID --test ID --try N [--out FILE]"),
            std::string::npos)
      << out.str();
}

// A CSV field: quoted when it holds a comma, a quote or a line break; an apostrophe in front of
// what a spreadsheet would take for a formula.
TEST(AdminCsv, FieldsAreQuotedAndFormulasKeptText) {
  // Each pair gives an input and its field. A leading =, +, -, @ or tab gets an apostrophe, and a
  // field holding a quote, comma or CR is also quoted with its quotes doubled.
  const std::pair<const char*, const char*> cases[] = {
      {"Иванов", "Иванов"},
      {"", ""},
      {"=WEBSERVICE(\"http://x\")", "\"'=WEBSERVICE(\"\"http://x\"\")\""},
      {"+7 495", "'+7 495"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tтаб", "'\tтаб"},
      {"\rстрока", "\"'\rстрока\""},
      {"a,b", "\"a,b\""},
      {"Анна-Мария", "Анна-Мария"},
  };
  for (const auto& [value, field] : cases) {
    SCOPED_TRACE(value);
    // "Анна-Мария" stays as it is because its hyphen is not the first character.
    EXPECT_EQ(CsvField(value), field);
  }
}

}  // namespace
