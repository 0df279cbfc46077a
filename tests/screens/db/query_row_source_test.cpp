// The record list and the combo box over real queries on the private test database, through the
// query row source: a re-query after a delete keeps the record number, values come as the
// server gives them (NULL as an empty cell), a combo fills from a query.
#include <gtest/gtest.h>

#include <unistd.h>

#include "screens/query_row_source.h"
#include "platform/db/command.h"
#include "platform/db/test_database.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"
#include "rgn/widgets/combo_box.h"

namespace {

// The queries read and write tables, which the client's account may not: the connection is the
// server's root.
class QueryRows : public ::testing::Test {
 protected:
  void SetUp() override {
    VESK_REQUIRE_TEST_DB();
    OpenTestDbAsRoot(Db);
    Window = static_cast<TRgnWindow*>(Screen.AddWindow(std::make_unique<TRgnWindow>(700, 560, 10, 10)));
  }
  void Run(const std::string& sql, const std::string& prefix) {
    Command c(Db);
    c.SetSQL(sql);
    c.SetStringParam("p", prefix);
    c.Execute();
  }
  Connection Db;
  TRgnScreen Screen{800, 600};
  TRgnWindow* Window = nullptr;
};

TEST_F(QueryRows, AListOverAQueryReloadsAfterADeleteOnTheSameRecordNumber) {
  const std::string prefix = "reload " + std::to_string(getpid()) + " ";
  Run("insert into ravn.disciplines(dname) select concat(:p, lpad(seq, 2, '0')) from seq_1_to_30", prefix);
  auto& list = Window->Add<TRgnDBRecordList>(400, 271);
  Query& query = AttachOwnQuery(list, Db);
  list.AddColumn("dname", "Дисциплина", 200);
  query.SetSQL("select id, dname from ravn.disciplines where dname like :p order by id");
  query.SetStringParam("p", prefix + "%");
  query.Open();
  ASSERT_EQ(list.RowCount(), 10);
  EXPECT_EQ(list.Row(0)->Values()[0].Text, prefix + "01");
  list.GotoRecord(15);
  ASSERT_EQ(list.CurrentRecNo(), 15);
  Run("delete from ravn.disciplines where dname = concat(:p, '15')", prefix);
  const bool reloaded = list.Reload(true);
  Run("delete from ravn.disciplines where dname like concat(:p, '%')", prefix);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(query.RecordCount(), 29);
  EXPECT_EQ(list.CurrentRecNo(), 15);
  EXPECT_EQ(query.FieldByName("dname").AsString(), prefix + "16");
}

TEST_F(QueryRows, ValuesComeAsTheServerGivesThemAndNullIsEmpty) {
  auto& list = Window->Add<TRgnDBRecordList>(400, 271);
  Query& query = AttachOwnQuery(list, Db);
  list.AddColumn("mark", "Оценка", 60);
  list.AddColumn("name", "Имя", 120);
  list.AddColumn("MISSING", "Нет поля", 60);
  query.SetSQL("select 5 as mark, 'Ёлкина Пётр' as name union all select null, 'Иванов'");
  query.Open();
  ASSERT_EQ(list.RowCount(), 2);
  const char* expected[2][3] = {{"5", "Ёлкина Пётр", ""}, {"", "Иванов", ""}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
      EXPECT_EQ(list.Row(r)->Values()[std::size_t(c)].Text, expected[r][c]);
    }
}

TEST_F(QueryRows, AComboFillsFromAQueryAndOpensIt) {
  auto& box = Window->Add<TRgnComboBox>(200, 24);
  Query q(Db);
  q.SetSQL("select seq as id, concat('Вариант ', seq) as name from seq_1_to_3");
  TQueryRowSource rows(std::make_unique<TQueryRows>(q));
  box.FillFromDataSet(rows, "id", "name");
  ASSERT_EQ(box.List()->Count(), 3);
  EXPECT_EQ(box.List()->ItemAt(2)->Id, 3);
  EXPECT_EQ(box.List()->ItemAt(2)->Text, "Вариант 3");
}

}  // namespace
