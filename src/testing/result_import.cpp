// Checking a result file against the database and storing its attempt. The file's answers are
// checked here against the attempt's stored question set; the server scores them, as it scores a
// finish, and says which of them it learns only from the file; the file carries no score to
// trust.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "data/attempts_store.h"
#include "data/imports_store.h"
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

// What became of the mark and what the server knew of the attempt before the file.
std::string ServerDetail(const TFileResult& result, bool stored) {
  std::string detail;
  if (result.Mark < 3)
    detail = "оценка 2 не сохраняется";
  else if (result.KeptMark && !result.MarkWritten)
    detail = "оценка не изменена: по этой дисциплине уже стоит " + std::to_string(*result.KeptMark);
  else if (stored)
    detail = "оценка сохранена";
  detail += std::string(detail.empty() ? "" : "; ") + "только из файла: " + std::to_string(result.FromFile) +
            PluralForm(result.FromFile, " ответ; ответа; ответов") + "; " +
            (result.LastHeard.empty() ? std::string("с компьютера студента сервер ответов не получал")
                                      : "с компьютера студента сервер последний раз получал ответы " + result.LastHeard);
  return detail;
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
  const TFileResult state = attempts.ImportFile(file.AccountId, file.TestToId, file.TryNum, std::nullopt, false);
  if (state.Outcome == TFileResult::NotStarted)
    return refuse(TResultVerdict::NotStarted, "набор вопросов есть, а записи о начале попытки нет");
  if (state.Outcome == TFileResult::AlreadyStored)
    return refuse(TResultVerdict::AlreadyImported, "ответы этой попытки уже есть в базе");
  const std::vector<TLoadedQuestion> set = FetchTestQuestions(connection, testTo->TestId, file.TryNum, file.AccountId);
  if (set.empty())
    return refuse(TResultVerdict::ForeignAnswers,
                  "у учётной записи нет набора вопросов попытки " + std::to_string(file.TryNum) + " этого теста");
  int foreign = 0, repeated = 0;
  ChosenByQuestion(set, file.AnswerIds, foreign, repeated);
  if (foreign != 0)
    return refuse(TResultVerdict::ForeignAnswers,
                  "ответ " + std::to_string(foreign) + " не относится к вопросам этой попытки");
  if (repeated != 0)
    return refuse(TResultVerdict::Damaged, "ответ " + std::to_string(repeated) +
                                               " назван больше раз, чем его вопрос есть в попытке: файл повреждён");
  outcome.Verdict = file.Protected ? TResultVerdict::Accepted : TResultVerdict::Unprotected;
  const bool storing = store && (file.Protected || force);
  const TFileResult scored = attempts.ImportFile(file.AccountId, file.TestToId, file.TryNum, file.AnswerIds, storing);
  outcome.Score = scored.Score;
  outcome.Mark = scored.Mark;
  if (!store) {
    outcome.Detail = ServerDetail(scored, false);
    return outcome;
  }
  if (!storing) {
    outcome.Detail = "сохраняется только после подтверждения";
    return outcome;
  }
  outcome.Detail = ServerDetail(scored, true);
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
