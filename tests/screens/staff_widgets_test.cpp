// The test header panel (layout, reading its number edits) and the record list box (tool bar,
// refresh that keeps the record number even when rows vanished meanwhile).
#include <gtest/gtest.h>

#include "platform/db/command.h"
#include "platform/db/query.h"
#include "platform/db/test_database.h"
#include "platform/host/headless_host.h"
#include "rgn/core/screen.h"
#include "screens/list_panel.h"
#include "screens/record_list_box.h"
#include "views/test_config_panel.h"

TEST(TestConfigPanel, Layout) {
  TVeskTestConfigPanel panel(600, 10);
  EXPECT_EQ(panel.Height(), 122);
  struct {
    TRgnEdit* edit;
    int left, top, width;
  } cases[] = {{panel.NameEdit, 228, 0, 300}, {panel.NoteEdit, 228, 32, 300},
               {panel.CountEdit, 228, 64, 60}, {panel.TimeEdit, 228, 96, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.top);
    EXPECT_EQ(c.edit->Left(), c.left);
    EXPECT_EQ(c.edit->Top(), c.top);
    EXPECT_EQ(c.edit->Width(), c.width);
    EXPECT_EQ(c.edit->Height(), 24);
  }
}

TEST(TestConfigPanel, NumberEdits) {
  TVeskTestConfigPanel panel(600, 10);
  // -1: not a number (no value).
  struct {
    const char* text;
    int expected;
  } cases[] = {{"25", 25},  {"  30", 30}, {"", -1},    {"30мин", -1}, {"3 0", -1},
               {"99999999999", -1}, {"0", 0}, {"$1E", 30}, {"30 ", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    panel.TimeEdit->SetText(c.text);
    EXPECT_EQ(panel.GetTime().value_or(-1), c.expected);
  }
  panel.CountEdit->SetText("");
  EXPECT_FALSE(panel.GetQCount());
  panel.SetQCount(15);
  panel.SetName("Основы экономики");
  EXPECT_EQ(panel.GetQCount().value_or(-1), 15);
  EXPECT_EQ(panel.GetName(), "Основы экономики");
}

// The list reads a table, which the client's account may not: the connection is the server's root.
TEST(RecordListBox, RefreshKeepsTheRecordNumber) {
  VESK_REQUIRE_TEST_DB();
  Connection db;
  OpenTestDbAsRoot(db);
  const auto exec = [&](const std::string& sql) {
    Command command(db);
    command.SetSQL(sql);
    command.Execute();
  };
  exec("delete from ravn.dealership where city like 'Обновление%'");
  for (int i = 1; i <= 8; ++i) exec("insert into ravn.dealership(city) values ('Обновление " + std::to_string(i) + "')");
  // Focus, and with it the current row, lives in a window.
  THeadlessHost host{500, 400};
  TRgnScreen screen{500, 400, &host};
  auto window = std::make_unique<TRgnWindow>(480, 380, 8, 8);
  TRgnWindow& page = *window;
  screen.AddWindow(std::move(window));
  auto rows = std::make_unique<TQueryRows>(db);
  rows->Sql().SetSQL("select id, city from ravn.dealership where city like 'Обновление%' order by city");
  TVeskDBRecordListBox& box = AddListPanel(page, {.Rows = std::move(rows),
                                                  .Width = 400,
                                                  .Height = 300,
                                                  .Columns = {{"city", "Город", 200}},
                                                  .Actions = {RefreshAction("Refresh")}});
  Query& query = *box.OwnQuery;
  box.RecordList->GotoRecord(5);
  ASSERT_EQ(box.RecordList->CurrentRecNo(), 5);
  exec("delete from ravn.dealership where city = 'Обновление 5'");  // the current row goes
  ASSERT_NE(ActionButton(box, "Refresh"), nullptr);
  EXPECT_EQ(ActionButton(box, "Refresh")->Hint, "Обновить список");
  ActionButton(box, "Refresh")->Click();
  EXPECT_EQ(query.RecordCount(), 7);
  EXPECT_EQ(box.RecordList->CurrentRecNo(), 5);
  EXPECT_EQ(query.FieldByName("city").AsString(), "Обновление 6");
  exec("delete from ravn.dealership where city like 'Обновление%'");
}
