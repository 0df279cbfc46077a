#include "testing/attempt_result.h"

#include <algorithm>
#include <cmath>

double QuestionCredit(int right, int wrong, int correctCount) {
  if (right + wrong == 0 || correctCount + wrong == 0) return 0;
  return double(right) / double(correctCount + wrong);
}

int ScoreFromCredits(double total, int questions) {
  if (questions <= 0) return 0;
  // Halves go to the even neighbour (62.5 gives 62, 87.5 gives 88). A score is out of 100
  // whatever the credits add up to.
  return std::clamp(int(std::nearbyint(total / questions * 100)), 0, 100);
}
