/*
 * Checks ParseNamedParameters. It replaces each :name marker with ? and lists the distinct names
 * in the order first seen, spelled as first written. For each ?, it records the index of its name.
 * Colons inside quotes, backticks or comments, := and a lone colon stay as written.
 */
#include <gtest/gtest.h>

#include "platform/db/statement.h"

TEST(NamedParameters, MarkersNamesAndLiterals) {
  struct TCase {
    const char* Id;
    const char* Sql;
    const char* Text;
    std::vector<std::string> Names;
    std::vector<std::size_t> Markers;
  };
  // A repeated name matches in any case. For "values(:mark1, :id, :x) ... m=:MARK1" there are four
  // markers but three names, and the markers are 0, 1, 2, 0.
  const TCase cases[] = {
      {"plain", "select * from t where a=:a and b = :B_2", "select * from t where a=? and b = ?",
       {"a", "B_2"}, {0, 1}},
      {"same name twice, any case", "values(:mark1, :id, :x) on duplicate key update m=:MARK1",
       "values(?, ?, ?) on duplicate key update m=?", {"mark1", "id", "x"}, {0, 1, 2, 0}},
      {"colon inside quotes is text",
       "STR_TO_DATE(:cdate,'%d.%m.%Y %H:%i') and n=\"a:b\" and `c:d`=1",
       "STR_TO_DATE(?,'%d.%m.%Y %H:%i') and n=\"a:b\" and `c:d`=1", {"cdate"}, {0}},
      {"escaped and doubled quotes do not end a literal", "x='it''s :no' and y='a\\':no' and z=:yes",
       "x='it''s :no' and y='a\\':no' and z=?", {"yes"}, {0}},
      {"comments are left alone", "select 1 -- :a\n, :b /* :c */ # :d\n",
       "select 1 -- :a\n, ? /* :c */ # :d\n", {"b"}, {0}},
      {"assignment and a lone colon", "set @v:=1, @w := :p; select ':' , a : b",
       "set @v:=1, @w := ?; select ':' , a : b", {"p"}, {0}},
      {"Cyrillic literal kept", "select 'зачтено: да' as m, :m2", "select 'зачтено: да' as m, ?",
       {"m2"}, {0}},
      {"unterminated literal runs to the end", "select ':a", "select ':a", {}, {}},
  };
  // Each case is checked on the rewritten text, the list of names and the marker indexes together.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    const TParsedSql parsed = ParseNamedParameters(c.Sql);
    EXPECT_EQ(parsed.Text, c.Text);
    EXPECT_EQ(parsed.Names, c.Names);
    EXPECT_EQ(parsed.Markers, c.Markers);
  }
}
