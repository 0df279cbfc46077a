// The scoring rule written apart from the code, and the cases both the scoring and the test view
// are held to. A question is written as letters, one per answer: R a correct answer chosen, r a
// correct one not chosen, W a wrong one chosen, w a wrong one not chosen.
#pragma once

#include <cmath>
#include <string>
#include <vector>

// Each question weighs the same, credit = right / (correct + wrong chosen), halves to even.
inline int ModelScore(const std::vector<std::string>& questions) {
  if (questions.empty()) return 0;
  double total = 0;
  for (const std::string& q : questions) {
    int right = 0, wrong = 0, correct = 0;
    for (char c : q) {
      correct += c == 'R' || c == 'r';
      right += c == 'R';
      wrong += c == 'W';
    }
    if (right + wrong > 0) total += double(right) / (correct + wrong);
  }
  return int(std::nearbyint(total / double(questions.size()) * 100));
}

struct TScoreCase {
  const char* name;
  std::vector<std::string> questions;
  int score;
  int mark;
};

inline std::vector<TScoreCase> ScoringCases() {
  const std::vector<std::string> seven(7, "Rww");
  std::vector<std::string> eightWithOneWrong = seven;
  eightWithOneWrong.push_back("rWw");
  std::vector<std::string> tenOfSixteen(10, "Rw");
  tenOfSixteen.insert(tenOfSixteen.end(), 6, "rw");
  return {
      {"one single choice, correct chosen", {"wRww"}, 100, 5},
      {"one right, one unanswered", {"Rww", "rww"}, 50, 3},
      {"credits 1, 1 and one half", {"Rww", "wRw", "Rrww"}, 83, 4},
      {"87.5 rounds to 88", eightWithOneWrong, 88, 4},
      {"62.5 rounds to 62", tenOfSixteen, 62, 3},
      {"two of three correct and one wrong", {"RRrWw"}, 50, 3},
      {"everything of three correct and two wrong", {"RRRWW"}, 60, 3},
      {"a wrong single choice", {"rWw"}, 0, 2},
      {"no correct answer, one chosen", {"wWw"}, 0, 2},
      {"no correct answer, nothing chosen", {"www"}, 0, 2},
      {"nothing checked", {"rww", "wrw"}, 0, 2},
      {"no questions", {}, 0, 2},
  };
}
