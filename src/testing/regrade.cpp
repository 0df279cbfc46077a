#include "testing/regrade.h"

#include <algorithm>

#include "testing/test.h"

bool TRegradePlan::Writes() const {
  return std::any_of(Marks.begin(), Marks.end(), [](const TRegradeMark& m) {
    return m.Action == TMarkAction::Change || m.Action == TMarkAction::Empty || m.Action == TMarkAction::Insert;
  });
}

TRegradePlan PlanRegrade(const TTestAttempts& rows, const std::vector<TKeyAnswer>& newKeys,
                         const std::map<int, int>& disciplineOfTestTo, const std::vector<TMarkRow>& marks) {
  const TAnswerKeys oldKeys(rows.Questions, rows.Answers), fixedKeys(rows.Questions, newKeys);
  TRegradePlan plan;
  std::map<std::pair<int, int>, TRegradeMark> byStudent;  // (account, discipline-in-session)
  for (const TStoredAttempt& attempt : rows.Attempts) {
    TRegradeAttempt& line = plan.Attempts.emplace_back();
    line.AccountId = attempt.AccountId;
    line.TryNum = attempt.TryNum;
    line.OldScore = AttemptScore(ScoreSlots(oldKeys, attempt));
    line.NewScore = AttemptScore(ScoreSlots(fixedKeys, attempt));
    line.OldMark = MarkFromScore(line.OldScore);
    line.NewMark = MarkFromScore(line.NewScore);
    const auto discipline = disciplineOfTestTo.find(attempt.TestToId);
    if (discipline == disciplineOfTestTo.end()) continue;
    TRegradeMark& mark = byStudent[{attempt.AccountId, discipline->second}];
    mark.AccountId = attempt.AccountId;
    mark.DisciplineToId = discipline->second;
    mark.OldComputed = std::max(mark.OldComputed, line.OldMark);
    mark.NewComputed = std::max(mark.NewComputed, line.NewMark);
  }
  for (const TMarkRow& row : marks) {
    const auto found = byStudent.find({row.AccountId, row.DisciplineToId});
    if (found == byStudent.end()) continue;  // no attempt of this test behind it
    found->second.HasRow = true;
    found->second.OnRecord = row.Mark;
  }
  for (auto& [key, mark] : byStudent) {
    if (mark.OnRecord) {
      if (*mark.OnRecord != mark.OldComputed) mark.Action = TMarkAction::KeptByHand;
      else if (mark.NewComputed == *mark.OnRecord) mark.Action = TMarkAction::None;
      else mark.Action = mark.NewComputed >= 3 ? TMarkAction::Change : TMarkAction::Empty;
    } else if (mark.HasRow && mark.OldComputed >= 3) {
      mark.Action = TMarkAction::KeptByHand;  // staff emptied a mark the test had given
    } else {
      mark.Action = mark.NewComputed >= 3 ? TMarkAction::Insert : TMarkAction::None;
    }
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

namespace {

std::string MarkText(const std::optional<int>& mark) { return mark ? std::to_string(*mark) : "нет"; }

}  // namespace

std::vector<std::string> RegradeLines(const TRegradePlan& plan, const std::map<int, std::string>& names) {
  auto student = [&names](int accountId) {
    const auto found = names.find(accountId);
    return (found == names.end() ? std::string("?") : found->second) + " (" + std::to_string(accountId) + ")";
  };
  std::vector<std::string> lines;
  int changedAttempts = 0;
  for (const TRegradeAttempt& a : plan.Attempts) {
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
      case TMarkAction::None: break;
    }
    if (m.Action == TMarkAction::Change || m.Action == TMarkAction::Empty || m.Action == TMarkAction::Insert) ++written;
  }
  lines.push_back("Попыток: " + std::to_string(plan.Attempts.size()) + ", балл изменился: " +
                  std::to_string(changedAttempts) + "; оценок к записи: " + std::to_string(written) +
                  ", изменено вручную: " + std::to_string(byHand) + ".");
  return lines;
}
