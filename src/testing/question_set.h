// The question sets of a student's attempts at a test. At the first start of a test the sets of
// every attempt the test allows are drawn at once and stored in test_quests_to (try_num 1..T);
// later starts reuse them. Attempts themselves are counted from log_test_passing, which loading
// an attempt writes.
#pragma once

#include "session/random.h"
#include "platform/db/connection.h"

// The number of the attempt that would start now (TAttemptsStore::NextTryNumber). Throws DbError.
int NextTryNumber(Connection& connection, int testId, int accountId);

// Draws and stores the student's sets for the test: Q = tests.qcount questions per set,
// T = tests.try_count sets. Questions are taken from the groups (test_quests.gr_num, ascending)
// in turn over all Q x T slots, each group in its own random order, which starts again from
// its beginning when used up. Returns
//    1  the sets were drawn and stored now (also when Q x T is 0: nothing is stored then),
//    0  the student already has sets for this test; nothing is written,
//   -1  the check (read with the groups, their questions and Q and T, in one statement) could
//       not be made, the test has no questions while Q x T > 0, or a write failed; everything
//       is rolled back.
// The check and the writes are TAttemptsStore::DrawQuestionSets, which stores the slots in one
// transaction under the lock of the student's account row: two clients
// starting the same test for the same student at once store one set of sets and the later call
// returns 0; a deadlock or lock wait time-out runs the whole draw again before it counts as a
// failure.
// The first form seeds the generator from the clock; tests pass their own.
int BuildQuestionSet(Connection& connection, int testId, int accountId);
int BuildQuestionSet(Connection& connection, int testId, int accountId, TRandom& random);
