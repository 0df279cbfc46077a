/*
 * Turns a test's stored attempts and a list of answers whose keys were corrected into a regrade
 * plan, writes the marks the plan changes and describes the plan to a person. ReadRegradeInput
 * gathers the attempts, attachments, marks and names. ParseAnswerIds and ForeignAnswers vet the
 * typed answer codes. PlanRegrade scores each attempt under the old keys and today's keys and
 * decides one action per student and discipline, without writing anything. The same plan can then
 * go to RegradeLines to be shown and to ApplyRegrade to be written.
 */
#include "testing/regrade.h"

#include <algorithm>
#include <set>

#include "data/marks_store.h"
#include "platform/db/db_error.h"
#include "platform/text/functions.h"

// Only the attempts decide whether the test exists: an absent test returns before the attachments,
// marks or names are queried.
std::optional<TRegradeInput> ReadRegradeInput(Connection& connection, int testId) {
  const TStoredAttemptsStore store(connection);
  std::optional<TTestAttempts> rows = store.TestAttempts(testId);
  if (!rows) return std::nullopt;
  return TRegradeInput{std::move(*rows), store.DisciplinesOfAttachments(testId), store.MarksOfTakers(testId),
                       store.TakerNames(testId)};
}

// Skips separators, then takes each run up to the next separator or the end. For example, "12, 7"
// gives {12, 7}, "0" or "-3" gives nothing for the whole text, and an empty or all-blank text
// gives an empty list.
std::optional<std::vector<int>> ParseAnswerIds(const std::string& text) {
  std::vector<int> ids;
  std::size_t at = 0;
  while (true) {
    at = text.find_first_not_of(" ,\t\r\n", at);
    if (at == std::string::npos) return ids;
    // For the last token find_first_of returns npos; min turns that into the text's end, so end -
    // at stays a valid length.
    const std::size_t end = std::min(text.find_first_of(" ,\t\r\n", at), text.size());
    int id = 0;
    if (!TryStrToInt(std::string_view(text).substr(at, end - at), id) || id <= 0) return std::nullopt;
    ids.push_back(id);
    at = end;
  }
}

// Ids are kept in the order and as often as they were named, so a foreign id named twice is listed
// twice.
std::vector<int> ForeignAnswers(const TTestAttempts& rows, const std::vector<int>& answerIds) {
  std::set<int> ofTest;
  for (const TKeyAnswer& answer : rows.Answers) ofTest.insert(answer.Id);
  std::vector<int> foreign;
  for (int id : answerIds)
    if (!ofTest.count(id)) foreign.push_back(id);
  return foreign;
}

bool TRegradePlan::Writes() const {
  return std::any_of(Marks.begin(), Marks.end(), [](const TRegradeMark& m) { return m.Writes(); });
}

TRegradePlan PlanRegrade(const TTestAttempts& rows, const std::vector<int>& fixedAnswers,
                         const std::map<int, int>& disciplineOfTestTo, const std::vector<TMarkRow>& marks) {
  // Starts as a copy of today's keys; flipping the named answers rebuilds the keys the attempts
  // were scored with. Fixed takes each answer before the flip, so it holds today's key.
  std::vector<TKeyAnswer> before = rows.Answers;
  const std::set<int> fixed(fixedAnswers.begin(), fixedAnswers.end());
  TRegradePlan plan;
  // An id named twice is in the set once and flips once; a named id that is not an answer of the
  // test flips nothing and never reaches Fixed.
  for (TKeyAnswer& answer : before)
    if (fixed.count(answer.Id)) {
      plan.Fixed.push_back(answer);
      answer.IsTrue = !answer.IsTrue;
    }
  // Both key sets share the questions, so the two scores of an attempt differ only by the flipped
  // answers.
  const TAnswerKeys oldKeys(rows.Questions, before), fixedKeys(rows.Questions, rows.Answers);
  // The map is ordered by account, then discipline, which gives plan.Marks that order.
  std::map<std::pair<int, int>, TRegradeMark> byStudent;  // (account, discipline-in-session)
  for (const TStoredAttempt& attempt : rows.Attempts) {
    TRegradeAttempt& line = plan.Attempts.emplace_back();
    line.AccountId = attempt.AccountId;
    line.TryNum = attempt.TryNum;
    const TScoredAttempt scoredOld = ScoreStoredAttempt(oldKeys, attempt);
    const TScoredAttempt scoredNew = ScoreStoredAttempt(fixedKeys, attempt);
    line.OldScore = scoredOld.Score;
    line.NewScore = scoredNew.Score;
    line.OldMark = scoredOld.Mark;
    line.NewMark = scoredNew.Mark;
    // An attempt whose test_to has no discipline keeps its line in Attempts but contributes to no
    // mark.
    const auto discipline = disciplineOfTestTo.find(attempt.TestToId);
    if (discipline == disciplineOfTestTo.end()) continue;
    TRegradeMark& mark = byStudent[{attempt.AccountId, discipline->second}];
    mark.AccountId = attempt.AccountId;
    mark.DisciplineToId = discipline->second;
    // Both computed marks start at 2 and keep the best attempt: attempts marked 3 and 5 under
    // today's keys give NewComputed 5.
    mark.OldComputed = std::max(mark.OldComputed, line.OldMark);
    mark.NewComputed = std::max(mark.NewComputed, line.NewMark);
  }
  // Marks rows without an attempt-backed pair are ignored; a row with a NULL mark sets HasRow but
  // leaves OnRecord empty.
  for (const TMarkRow& row : marks) {
    const auto found = byStudent.find({row.AccountId, row.DisciplineToId});
    if (found == byStudent.end()) continue;  // no attempt of this test behind it
    found->second.HasRow = true;
    found->second.OnRecord = row.Mark;
  }
  // Equality with the new mark is tested first, so a second run finds None. Example: on record 4,
  // old computed 4 and new computed 2 gives Empty; with new computed 5 it gives Change to 5.
  for (auto& [key, mark] : byStudent) {
    const bool passes = mark.NewComputed >= 3;
    if (mark.OnRecord) {
      if (*mark.OnRecord == mark.NewComputed) mark.Action = TMarkAction::None;
      else if (*mark.OnRecord == mark.OldComputed) mark.Action = passes ? TMarkAction::Change : TMarkAction::Empty;
      else mark.Action = TMarkAction::KeptByHand;
    } else if (!passes) {
      mark.Action = TMarkAction::None;  // no mark, and the attempts give none
    } else if (mark.HasRow && mark.OldComputed >= 3) {
      mark.Action = TMarkAction::KeptByHand;  // staff emptied a mark the test had given
    } else {
      mark.Action = TMarkAction::Insert;
    }
    // After is what RegradeLines shows and ApplyRegrade writes; None and KeptByHand carry the mark
    // on record over unchanged.
    switch (mark.Action) {
      case TMarkAction::Change:
      case TMarkAction::Insert: mark.After = mark.NewComputed; break;
      case TMarkAction::Empty: mark.After.reset(); break;
      default: mark.After = mark.OnRecord;
    }
    plan.Marks.push_back(mark);
  }
  return plan;
}

void ApplyRegrade(Connection& connection, const TRegradePlan& plan) {
  std::vector<TMarkSetting> writes;
  for (const TRegradeMark& mark : plan.Marks) {
    // Insert only fills a pair that has no mark; Change and Empty replace, passing OnRecord as the
    // mark the store must still find.
    const TMarkWrite how = mark.Action == TMarkAction::Insert ? TMarkWrite::FillEmpty : TMarkWrite::Replace;
    // A change or an emptying was decided on the mark on record: it must still be there.
    if (mark.Writes()) writes.push_back({mark.AccountId, mark.DisciplineToId, mark.After, how, mark.OnRecord});
  }
  // With nothing to change the store is never called, so a second run opens no transaction.
  if (writes.empty()) return;
  try {
    TMarksStore(connection).SetMarks(writes);
  } catch (const DbError& error) {
    // Someone else wrote one of these marks since the plan read them (another regrade of the
    // test, a finished attempt, staff by hand): a mark inserted meanwhile is a duplicate of the
    // pair's key, a changed one no longer the mark expected.
    const bool meanwhile =
        std::any_of(error.Records().begin(), error.Records().end(),
                    [](const TDbErrorRecord& record) { return record.NativeError == 1062; }) ||
        std::string(error.what()).find(TMarksStore::kMarkChangedMeanwhile) != std::string::npos;
    // Any other database error goes up unchanged; a concurrent write becomes one message asking
    // the user to compute the regrade again.
    if (!meanwhile) throw;
    throw DbError("Оценки уже изменены другим пользователем: ничего не записано. Пересчитайте оценки заново.");
  }
}

namespace {

std::string MarkText(const std::optional<int>& mark) { return mark ? std::to_string(*mark) : "нет"; }

}  // namespace

std::vector<std::string> RegradeLines(const TRegradePlan& plan, const std::map<int, std::string>& names) {
  // A student without a name is shown as "?", always followed by the account id.
  auto student = [&names](int accountId) {
    const auto found = names.find(accountId);
    return (found == names.end() ? std::string("?") : found->second) + " (" + std::to_string(accountId) + ")";
  };
  std::vector<std::string> lines;
  if (plan.Fixed.empty()) {
    lines.push_back("Исправленные ключи не названы: попытки оценены по ключам, как они есть.");
  } else {
    std::string fixed = "Исправлены ключи ответов:";
    // The first answer is found by its address, so it alone is preceded by a blank and the rest by
    // a comma.
    for (const TKeyAnswer& a : plan.Fixed)
      fixed += std::string(&a == &plan.Fixed.front() ? " " : ", ") + std::to_string(a.Id) +
               (a.IsTrue ? " (теперь верный)" : " (теперь неверный)");
    lines.push_back(fixed + ".");
  }
  int changedAttempts = 0;
  for (const TRegradeAttempt& a : plan.Attempts) {
    // Only attempts whose score changed get a line and are counted.
    if (a.OldScore == a.NewScore) continue;
    ++changedAttempts;
    lines.push_back(student(a.AccountId) + ", попытка " + std::to_string(a.TryNum) + ": балл " +
                    std::to_string(a.OldScore) + " -> " + std::to_string(a.NewScore) + ", оценка " +
                    std::to_string(a.OldMark) + " -> " + std::to_string(a.NewMark));
  }
  int written = 0, byHand = 0;
  for (const TRegradeMark& m : plan.Marks) {
    const std::string who = student(m.AccountId) + ", дисциплина " + std::to_string(m.DisciplineToId) + ": ";
    switch (m.Action) {
      case TMarkAction::Change:
        lines.push_back(who + "оценка " + MarkText(m.OnRecord) + " -> " + MarkText(m.After));
        break;
      case TMarkAction::Empty:
        lines.push_back(who + "оценка " + MarkText(m.OnRecord) + " -> нет (новая оценка " +
                        std::to_string(m.NewComputed) + ")");
        break;
      case TMarkAction::Insert: lines.push_back(who + "оценка нет -> " + MarkText(m.After)); break;
      case TMarkAction::KeptByHand:
        ++byHand;
        lines.push_back(who + "оценка " + MarkText(m.OnRecord) + " изменена вручную, оставлена (по тесту " +
                        std::to_string(m.OldComputed) + " -> " + std::to_string(m.NewComputed) + ")");
        break;
      // Marks left as they are print no line; written counts Change, Empty and Insert.
      case TMarkAction::None: break;
    }
    if (m.Writes()) ++written;
  }
  lines.push_back("Попыток: " + std::to_string(plan.Attempts.size()) + ", балл изменился: " +
                  std::to_string(changedAttempts) + "; оценок к записи: " + std::to_string(written) +
                  ", изменено вручную: " + std::to_string(byHand) + ".");
  return lines;
}
