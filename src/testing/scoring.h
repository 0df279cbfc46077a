// How an attempt is scored, shared by the test run and by the import of result files: the
// credit of a question and the score out of 100.
#pragma once

// A question's credit: right / (correct + wrong), in floating point; 0 when nothing was chosen
// or the question has no correct answer.
double QuestionCredit(int right, int wrong, int correctCount);

// The score out of 100 of `questions` questions earning `total` credit together, rounded to the
// nearest with halves to the even neighbour; 0 for no questions.
int ScoreFromCredits(double total, int questions);
