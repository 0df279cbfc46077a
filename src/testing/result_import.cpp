// Checking a result file against the database and storing its attempt. The score is computed
// here from the attempt's stored question set and the file's answers by ScoreAttempt, as the
// test on screen computes it; the file carries no score to trust.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "data/attempts_store.h"
#include "data/imports_store.h"
#include "data/marks_store.h"
#include "platform/db/transaction.h"
#include "platform/text/functions.h"
#include "testing/result_import.h"
#include "testing/test_model.h"

namespace {

// As the test on screen decides it: more than one correct answer makes a multiple choice.
bool Multiple(const TLoadedQuestion& question) {
  int correct = 0;
  for (const TLoadedAnswer& answer : question.Answers) correct += answer.IsTrue;
  return correct > 1;
}

// The answers of each question of the set as the test on screen would have held them checked.
// The file lists the answers question by question in the set's order, so each answer goes to the
// first place of its question at or after the previous answer's; a question drawn twice into
// the set thereby keeps its two sets of answers apart. An answer that finds no place without it
// is named more often than the set holds its question: `repeated` is set to it, and nothing is
// returned (the test on screen could not have written such a file).
std::vector<std::vector<int>> ChosenByQuestion(const std::vector<TLoadedQuestion>& set,
                                               const std::vector<int>& answerIds, int& foreign, int& repeated) {
  std::unordered_map<int, std::vector<std::size_t>> placesOf;  // answer id -> question places
  for (std::size_t q = 0; q < set.size(); ++q)
    for (const TLoadedAnswer& answer : set[q].Answers) placesOf[answer.Id].push_back(q);
  std::vector<std::vector<int>> chosen(set.size());
  std::size_t cursor = 0;
  foreign = 0;
  repeated = 0;
  for (int id : answerIds) {
    auto it = placesOf.find(id);
    if (it == placesOf.end()) {
      foreign = id;
      return {};
    }
    const std::vector<std::size_t>& places = it->second;
    // Within one place the answers come in ascending id (the order the test lists them) and a
    // single-choice question holds one, so an id that does not ascend, or a second answer of a
    // single-choice question, starts the question's next place.
    const bool samePlaceAgain = set[cursor].Id == set[places.front()].Id && !chosen[cursor].empty() &&
                                (id <= chosen[cursor].back() || !Multiple(set[cursor]));
    auto next = samePlaceAgain ? std::upper_bound(places.begin(), places.end(), cursor)
                               : std::lower_bound(places.begin(), places.end(), cursor);
    std::size_t place = next != places.end() ? *next : places.front();
    // The place found may hold the answer already (the question's last place, or its only one):
    // then any place of the question that lacks it takes it, and when none does it is a repeat.
    if (std::find(chosen[place].begin(), chosen[place].end(), id) != chosen[place].end()) {
      const auto free = std::find_if(places.begin(), places.end(), [&](std::size_t p) {
        return std::find(chosen[p].begin(), chosen[p].end(), id) == chosen[p].end();
      });
      if (free == places.end()) {
        repeated = id;
        return {};
      }
      place = *free;
    }
    chosen[place].push_back(id);
    cursor = place;
  }
  return chosen;
}

// Stores the mark as the end of a test does; a mark the account already has for the discipline
// stays (staff may have set it), an emptied one (NULL) takes the new mark.
std::string StoreMark(Connection& connection, int mark, int accountId, int disToId) {
  if (const std::optional<int> existing = TImportsStore(connection).LockMark(accountId, disToId))
    return "оценка не изменена: по этой дисциплине уже стоит " + std::to_string(*existing);
  TMarksStore(connection).SetMark(accountId, disToId, mark, TMarkWrite::FillEmpty);  // a new row, or the emptied one filled
  return "оценка сохранена";
}

}  // namespace

TResultOutcome ImportResult(Connection& connection, const TResultRead& read, bool store, bool force) {
  TResultOutcome outcome;
  outcome.File = read.File;
  if (!read.Ok) {
    outcome.Verdict = TResultVerdict::Damaged;
    outcome.Detail = read.Error;
    return outcome;
  }
  const TResultFile& file = read.File;
  // Checking alone also runs in a transaction (rolled back), so that it reads what an import
  // would read.
  Transaction transaction(connection);
  auto refuse = [&outcome](TResultVerdict verdict, std::string detail) {
    outcome.Verdict = verdict;
    outcome.Detail = std::move(detail);
    return outcome;
  };
  const TImportsStore imports(connection);
  if (!imports.LockAccount(file.AccountId))
    return refuse(TResultVerdict::UnknownAccountOrTest,
                  "учётной записи " + std::to_string(file.AccountId) + " нет в базе");
  const std::optional<TPlanTest> testTo = imports.PlanTest(file.TestToId);
  if (!testTo)
    return refuse(TResultVerdict::UnknownAccountOrTest,
                  "теста " + std::to_string(file.TestToId) + " в дисциплинах сессий нет в базе");
  const TAttemptsStore attempts(connection);
  if (!attempts.Started(testTo->TestId, file.AccountId, file.TryNum))
    return refuse(TResultVerdict::NotStarted, "набор вопросов есть, а записи о начале попытки нет");
  if (attempts.Stored(file.AccountId, file.TestToId, file.TryNum))
    return refuse(TResultVerdict::AlreadyImported, "ответы этой попытки уже есть в базе");
  const std::vector<TLoadedQuestion> set = FetchTestQuestions(connection, testTo->TestId, file.TryNum, file.AccountId);
  if (set.empty())
    return refuse(TResultVerdict::ForeignAnswers,
                  "у учётной записи нет набора вопросов попытки " + std::to_string(file.TryNum) + " этого теста");
  int foreign = 0, repeated = 0;
  const std::vector<std::vector<int>> chosen = ChosenByQuestion(set, file.AnswerIds, foreign, repeated);
  if (foreign != 0)
    return refuse(TResultVerdict::ForeignAnswers,
                  "ответ " + std::to_string(foreign) + " не относится к вопросам этой попытки");
  if (repeated != 0)
    return refuse(TResultVerdict::Damaged, "ответ " + std::to_string(repeated) +
                                               " назван больше раз, чем его вопрос есть в попытке: файл повреждён");
  const TAttemptScore scored = ScoreAttempt(KeysOf(set), chosen);
  outcome.Score = scored.Score;
  outcome.Mark = scored.Mark;
  outcome.Verdict = file.Protected ? TResultVerdict::Accepted : TResultVerdict::Unprotected;
  if (!store) return outcome;
  if (!file.Protected && !force) {
    outcome.Detail = "сохраняется только после подтверждения";
    return outcome;
  }

  TAttemptsStore(connection).SaveAnswers(file.AnswerIds, file.TryNum, file.AccountId, file.TestToId);
  outcome.Detail = outcome.Mark >= 3 ? StoreMark(connection, outcome.Mark, file.AccountId, testTo->DisciplineToId)
                                     : "оценка 2 не сохраняется";
  transaction.Commit();
  outcome.Stored = true;
  return outcome;
}

std::string DescribeOutcome(const TResultOutcome& outcome) {
  static const char* const kVerdicts[] = {
      "годен к импорту", "не защищён контрольным значением", "повреждён", "уже импортирован",
      "неизвестная учётная запись или тест", "ответы не из этой попытки", "попытка не начиналась",
  };
  std::string line = kVerdicts[int(outcome.Verdict)];
  if (outcome.Stored)
    line = outcome.Verdict == TResultVerdict::Unprotected ? "принят без защиты контрольным значением" : "принят";
  const TResultFile& file = outcome.File;
  if (file.AccountId != 0)
    line += ": учётная запись " + std::to_string(file.AccountId) + ", тест " + std::to_string(file.TestToId) +
            ", попытка " + std::to_string(file.TryNum) + ", ответов " + std::to_string(file.AnswerIds.size());
  if (outcome.Mark != 0)
    line += ", " + std::to_string(outcome.Score) + PluralForm(outcome.Score, " балл; балла; баллов") +
            ", оценка " + std::to_string(outcome.Mark);
  if (!outcome.Detail.empty()) line += " (" + outcome.Detail + ")";
  return line;
}
