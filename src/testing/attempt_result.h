// What the end of an attempt writes and how it is scored, shared by the test run and by the
// import of result files: the answers' rows, the mark's row, the credit of a question and the
// score out of 100.
#pragma once

#include <vector>

class Connection;

// One multi-row insert of the marked answers of an attempt; no statement for an empty list.
// Runs in whatever transaction the caller holds. Throws DbError.
void InsertAnswers(Connection& connection, const std::vector<int>& answerIds, int tryNum,
                   int accountId, int testToId);

// The mark's row of a finished attempt. A row of the pair whose mark was emptied (NULL) takes
// the mark; marks holds one row per account and discipline-in-session, so a pair that already
// has a mark is refused by the server. Throws DbError.
void InsertMark(Connection& connection, int mark, int accountId, int disToId);

// A question's credit: right / (correct + wrong), in floating point; 0 when nothing was chosen
// or the question has no correct answer.
double QuestionCredit(int right, int wrong, int correctCount);

// The score out of 100 of `questions` questions earning `total` credit together, rounded to the
// nearest with halves to the even neighbour; 0 for no questions.
int ScoreFromCredits(double total, int questions);
