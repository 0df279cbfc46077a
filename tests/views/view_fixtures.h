// Questions written as letter strings (testing/test_fixtures.h) loaded into a test view and
// answered there.
#pragma once

#include <string>
#include <vector>

#include "testing/test_fixtures.h"
#include "views/test.h"

// Loads the questions into `test` (in its current mode) and checks the answers the letters mark.
inline void LoadAndAnswer(TVeskTest& test, const std::vector<std::string>& questions) {
  std::vector<TLoadedQuestion> rows;
  for (std::size_t i = 0; i < questions.size(); ++i)
    rows.push_back(QuestionOf(int(i) + 1, questions[i]));
  test.AddLoadedQuestions(rows);
  for (std::size_t i = 0; i < questions.size(); ++i)
    for (std::size_t j = 0; j < questions[i].size(); ++j)
      if (questions[i][j] == 'R' || questions[i][j] == 'W')
        test.Questions(int(i)).Answers(int(j)).SetChecked(true);
}
