/*
 * Computes item statistics from running sums in one pass over the attempts. AnalyseItems first
 * orders the questions by group and id and numbers the groups. For each attempt it scores the
 * attempt, merges its slots into one entry per question, and feeds per-question credit sums,
 * answer choice counts and question-versus-rest pairs. Attempts holding every group also feed
 * per-group credits. After the pass it turns the sums into facility, discrimination, answer
 * shares, flags, mean score, spread and alpha. Pearson and CronbachAlpha apply the same sums to
 * plain vectors.
 */
#include "reports/item_statistics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {

// Running sums of pairs (x, y); the minimum and maximum of each side tell exactly whether it
// varies, which the sums alone cannot after rounding (a third added three times).
struct TPairSums {
  double N = 0, X = 0, Y = 0, XX = 0, YY = 0, XY = 0;
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;

  void Add(double x, double y) {
    // The first value seeds the minimum and maximum, so their initial 0 never counts as data.
    if (N == 0) {
      MinX = MaxX = x;
      MinY = MaxY = y;
    }
    N += 1;
    X += x;
    Y += y;
    XX += x * x;
    YY += y * y;
    XY += x * y;
    MinX = std::min(MinX, x), MaxX = std::max(MaxX, x);
    MinY = std::min(MinY, y), MaxY = std::max(MaxY, y);
  }
  std::optional<double> Correlation() const {
    // Equal minimum and maximum prove a side is constant, even when rounding leaves sxx slightly
    // above 0.
    if (N < kMinAttempts || MinX == MaxX || MinY == MaxY) return std::nullopt;
    // These are N times the variances and covariance; N cancels in the ratio.
    const double sxx = XX - X * X / N, syy = YY - Y * Y / N, sxy = XY - X * Y / N;
    // Cancellation can still leave a sum at or below 0; such data gives no correlation.
    if (sxx <= 0 || syy <= 0) return std::nullopt;
    // Rounding can push the ratio slightly past ±1, so it is clamped.
    return std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
  }
};

// Running sums of one sample, for its sample variance.
struct TSums {
  double N = 0, X = 0, XX = 0, Min = 0, Max = 0;
  void Add(double x) {
    if (N == 0) Min = Max = x;
    N += 1;
    X += x;
    XX += x * x;
    Min = std::min(Min, x), Max = std::max(Max, x);
  }
  // For 1, 2, 3: XX = 14, X = 6, N = 3, giving (14 - 12) / 2 = 1. A constant sample gives exactly
  // 0. The max guards against rounding below 0.
  double Variance() const { return N < 2 || Min == Max ? 0 : std::max(0.0, (XX - X * X / N) / (N - 1)); }
};

// With k = 2 items of variance 1 each and a total variance of 3: 2 / 1 × (1 - 2 / 3) ≈ 0.667.
std::optional<double> Alpha(const std::vector<TSums>& items, const TSums& total) {
  const double k = double(items.size());
  if (total.N < kMinAttempts || items.size() < 2 || total.Variance() <= 0) return std::nullopt;
  double itemVariances = 0;
  for (const TSums& item : items) itemVariances += item.Variance();
  return k / (k - 1) * (1 - itemVariances / total.Variance());
}

// What one attempt did with one question of its set.
struct TAttemptQuestion {
  std::size_t Question;  // index into the analysis' questions
  double Credit = 0;     // summed over its slots
  int Slots = 0;
  std::vector<int> Chosen;  // answer ids, over its slots
};

}  // namespace

std::optional<double> Pearson(const std::vector<double>& x, const std::vector<double>& y) {
  TPairSums sums;
  // Pairs beyond the shorter sample are ignored.
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) sums.Add(x[i], y[i]);
  return sums.Correlation();
}

std::optional<double> CronbachAlpha(const std::vector<std::vector<double>>& subjectsByItems) {
  // The number of items is taken from the first subject's row.
  const std::size_t items = subjectsByItems.empty() ? 0 : subjectsByItems.front().size();
  std::vector<TSums> itemSums(items);
  TSums total;
  for (const std::vector<double>& subject : subjectsByItems) {
    double sum = 0;
    for (std::size_t i = 0; i < items; ++i) {
      itemSums[i].Add(subject[i]);
      sum += subject[i];
    }
    total.Add(sum);
  }
  return Alpha(itemSums, total);
}

TItemAnalysis AnalyseItems(const TTestAttempts& rows) {
  TItemAnalysis analysis;
  const TAnswerKeys keys(rows.Questions, rows.Answers);

  // The questions in the sheet's order, and where each id and group stands.
  std::vector<const TKeyQuestion*> order;
  for (const TKeyQuestion& question : rows.Questions) order.push_back(&question);
  // Sorting pointers keeps rows.Questions untouched; the sorted order becomes the order of
  // analysis.Questions.
  std::sort(order.begin(), order.end(), [](const TKeyQuestion* a, const TKeyQuestion* b) {
    return a->Group != b->Group ? a->Group < b->Group : a->Id < b->Id;
  });
  std::unordered_map<int, std::size_t> indexOf;
  std::map<int, std::size_t> groupIndex;
  for (const TKeyQuestion* question : order) {
    // indexOf maps a question id to its position in the sorted analysis.Questions.
    indexOf[question->Id] = analysis.Questions.size();
    // Groups are first collected with a placeholder index. Their numbers are assigned at 432 in
    // ascending group order, which std::map guarantees.
    groupIndex.emplace(question->Group, 0);
    TItemQuestionStats& stats = analysis.Questions.emplace_back();
    stats.Id = question->Id;
    stats.Group = question->Group;
    stats.Text = question->Text;
    for (const TKeyAnswer* answer : *keys.AnswersOf(question->Id))
      stats.Answers.push_back({answer->Id, answer->Text, answer->IsTrue, 0, false});
  }
  std::size_t g = 0;
  for (auto& [group, index] : groupIndex) index = g++;
  analysis.Groups = int(groupIndex.size());

  const std::size_t questionCount = analysis.Questions.size();
  std::vector<double> creditSums(questionCount, 0);
  std::vector<TPairSums> discrimination(questionCount);
  std::vector<std::unordered_map<int, int>> chosenCounts(questionCount);  // answer id -> attempts
  std::vector<TSums> groupSums(groupIndex.size());
  TSums totalSums, scores;
  std::vector<double> groupCredit(groupIndex.size());
  std::vector<int> groupSlots(groupIndex.size());
  std::vector<TAttemptQuestion> held;

  for (const TStoredAttempt& attempt : rows.Attempts) {
    // Every attempt adds its score to the mean, whether or not it holds every group.
    const TScoredAttempt scored = ScoreStoredAttempt(keys, attempt);
    const std::vector<TSlotResult>& slots = scored.Slots;
    scores.Add(scored.Score);
    // The attempt's questions, each once, with the credit and answers of its slots.
    held.clear();
    double attemptCredit = 0;
    for (const TSlotResult& slot : slots) {
      // attemptCredit counts every slot, including slots whose question is not in the key list.
      // Those slots also count in slots.size() for the rest score.
      attemptCredit += slot.Credit;
      const auto found = indexOf.find(slot.QuestionId);
      if (found == indexOf.end()) continue;
      auto same = std::find_if(held.begin(), held.end(),
                               [&](const TAttemptQuestion& q) { return q.Question == found->second; });
      // A question drawn again in the same set joins its existing entry instead of starting a
      // second one.
      if (same == held.end()) same = held.insert(held.end(), TAttemptQuestion{found->second, 0, 0, {}});
      same->Credit += slot.Credit;
      same->Slots += 1;
      same->Chosen.insert(same->Chosen.end(), slot.ChosenAnswers.begin(), slot.ChosenAnswers.end());
    }
    std::fill(groupCredit.begin(), groupCredit.end(), 0);
    std::fill(groupSlots.begin(), groupSlots.end(), 0);
    for (TAttemptQuestion& q : held) {
      TItemQuestionStats& stats = analysis.Questions[q.Question];
      // A question drawn twice with credits 1 and 0 counts once for this attempt, with credit 0.5.
      const double credit = q.Credit / q.Slots;
      stats.Attempts += 1;
      creditSums[q.Question] += credit;
      const int others = int(slots.size()) - q.Slots;
      // The rest score is the mean credit of the attempt's other slots. With 4 slots, this
      // question's one slot at 1, and an attempt total of 2.5, the rest is (2.5 - 1) / 3 = 0.5. It
      // is skipped when all slots are this question's.
      if (others > 0) discrimination[q.Question].Add(credit, (attemptCredit - q.Credit) / others);
      std::sort(q.Chosen.begin(), q.Chosen.end());
      // Duplicates are removed, so an answer chosen in two slots counts once per attempt and its
      // share cannot pass 1.
      q.Chosen.erase(std::unique(q.Chosen.begin(), q.Chosen.end()), q.Chosen.end());
      for (int answerId : q.Chosen) chosenCounts[q.Question][answerId] += 1;
      const std::size_t group = groupIndex[stats.Group];
      // Credits and slots are summed per group here and divided at 482, giving each group's mean
      // credit.
      groupCredit[group] += q.Credit;
      groupSlots[group] += q.Slots;
    }
    // Only attempts whose set touched every group enter alpha. With no groups at all, nothing
    // enters.
    if (!groupSlots.empty() && std::all_of(groupSlots.begin(), groupSlots.end(), [](int n) { return n > 0; })) {
      double total = 0;
      for (std::size_t i = 0; i < groupSums.size(); ++i) {
        const double credit = groupCredit[i] / groupSlots[i];
        groupSums[i].Add(credit);
        total += credit;
      }
      totalSums.Add(total);
    }
  }

  analysis.Attempts = int(rows.Attempts.size());
  if (scores.N > 0) analysis.MeanScore = scores.X / scores.N;
  // A constant score gives a spread of 0 rather than none, since Variance returns 0 for it.
  if (scores.N >= 2) analysis.ScoreSpread = std::sqrt(scores.Variance());
  analysis.AlphaAttempts = int(totalSums.N);
  analysis.Alpha = Alpha(groupSums, totalSums);

  for (std::size_t i = 0; i < questionCount; ++i) {
    TItemQuestionStats& stats = analysis.Questions[i];
    // A question with no attempts keeps an empty facility and all flags false.
    if (stats.Attempts == 0) continue;
    // Credits summing to 3 over 4 attempts give 3 / 4 × 100 = 75.
    stats.Facility = creditSums[i] / stats.Attempts * 100;
    stats.Discrimination = discrimination[i].Correlation();
    // Starting at -1 means a question with no wrong answers never flags its correct ones, because
    // shares are at least 0.
    double wrongMost = -1;
    for (TItemAnswerStats& answer : stats.Answers) {
      const auto found = chosenCounts[i].find(answer.Id);
      answer.Share = found == chosenCounts[i].end() ? 0 : double(found->second) / stats.Attempts;
      if (!answer.IsTrue) wrongMost = std::max(wrongMost, answer.Share);
    }
    for (TItemAnswerStats& answer : stats.Answers) {
      // The strict < leaves a tie between a correct and a wrong answer unflagged.
      answer.ChosenTooRarely = answer.IsTrue && answer.Share < wrongMost;
      stats.KeyDoubtful = stats.KeyDoubtful || answer.ChosenTooRarely;
    }
    // Facility was set just above, so it can be read directly.
    stats.LowFacility = *stats.Facility < kLowFacility;
    stats.HighFacility = *stats.Facility > kHighFacility;
    // A missing discrimination is not flagged as low.
    stats.LowDiscrimination = stats.Discrimination && *stats.Discrimination < kLowDiscrimination;
  }
  return analysis;
}
