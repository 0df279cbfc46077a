// The answer codes a person types for the regrade: blanks and commas separate them; anything
// but positive whole numbers refuses the whole text.
#include <gtest/gtest.h>

#include "testing/regrade.h"

namespace {

TEST(RegradeInput, AnswerCodesAreReadOrRefusedWhole) {
  struct TCase {
    const char* Text;
    std::optional<std::vector<int>> Ids;
  } cases[] = {
      {"", std::vector<int>{}},
      {"  , ", std::vector<int>{}},
      {"12", std::vector<int>{12}},
      {" 12, 7 ,9\t31 ", std::vector<int>{12, 7, 9, 31}},
      {"12;7", std::nullopt},
      {"12 x", std::nullopt},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseAnswerIds(c.Text), c.Ids) << c.Text;
}

}  // namespace
