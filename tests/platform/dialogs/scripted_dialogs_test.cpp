/*
 * Feeds TScriptedDialogs a list of answer lines, one taken per dialog call, and checks that every
 * call is recorded in Shown(), whether it was answered or not.
 */
#include "platform/dialogs/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/text/encoding.h"

TEST(ScriptedDialogs, AnswersInOrderAndRecords) {
  // A line can name a button caption, a number ("6" gives mrYes here), a path, or "cancel". A line
  // that matches nothing gives mrNone.
  TScriptedDialogs dialogs({"Отмена", "6", "/tmp/Ёлкина.docx", "cancel", "nonsense"});
  EXPECT_EQ(dialogs.Message(TDialogKind::Error, "Ошибка", "Текст\rвторая", OkCancelButtons()), mrCancel);
  EXPECT_EQ(dialogs.Message(TDialogKind::Question, "", "?", YesNoCancelButtons()), mrYes);
  EXPECT_EQ(dialogs.OpenFile("Открыть", "Word|*.docx"), "/tmp/Ёлкина.docx");
  EXPECT_EQ(dialogs.SaveFile("Сохранить", "", "a.xlsx"), std::nullopt);
  EXPECT_EQ(dialogs.Message(TDialogKind::Error, "", "x", OkButtons()), mrNone);  // unknown answer
  // Once the lines run out, the first button answers.
  EXPECT_EQ(dialogs.Message(TDialogKind::Error, "", "y", OkCancelButtons()), mrOk);  // script ran out
  ASSERT_EQ(dialogs.Shown().size(), 6u);
  EXPECT_EQ(dialogs.Shown()[0].Caption, "Ошибка");
  EXPECT_EQ(dialogs.Shown()[0].Text, "Текст\rвторая");
  EXPECT_EQ(dialogs.Shown()[0].Buttons, (std::vector<std::string>{"OK", "Отмена"}));
  EXPECT_EQ(dialogs.Shown()[2].Kind, "open");
}

TEST(ScriptedDialogs, SeveralFilesOnOneLine) {
  // Several paths on one line are split at "|".
  TScriptedDialogs dialogs({"/tmp/a.veskres|/tmp/Ёлкина.veskres", "/tmp/one", "cancel"});
  EXPECT_EQ(dialogs.OpenFiles("Импорт", ""),
            (std::vector<std::string>{"/tmp/a.veskres", "/tmp/Ёлкина.veskres"}));
  EXPECT_EQ(dialogs.OpenFiles("Импорт", ""), (std::vector<std::string>{"/tmp/one"}));
  EXPECT_TRUE(dialogs.OpenFiles("Импорт", "").empty());
  EXPECT_TRUE(dialogs.OpenFiles("Импорт", "").empty());  // the script ran out
  EXPECT_EQ(dialogs.Shown().size(), 4u);
}

TEST(ScriptedDialogs, AWaitHoldsTheNextDialogOpenBeforeItsAnswer) {
  // A wait line is no answer of its own: it delays the next dialog, which is recorded only once.
  TScriptedDialogs dialogs({"wait 0.3", "Отмена"});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(dialogs.Message(TDialogKind::Information, "", "x", OkCancelButtons()), mrCancel);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(dialogs.Shown().size(), 1u);
}
