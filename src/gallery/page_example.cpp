// Gallery page "example": the screen of DEVELOPERS.md ("How to add a screen"), a window with a
// label, a button and a record list. Nothing here refreshes the screen by hand: every setter
// draws its object, and the screen shows what changed once the event is handled.
#include <functional>
#include <memory>
#include <string>

#include "rgn/core/button.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"
#include "rgn/widgets/record_list.h"

// Declared in pages.h; kept out of this file so that a test can build the page alone.
void BuildExamplePage(TRgnScreen& screen, const std::function<void()>& quit);

void BuildExamplePage(TRgnScreen& screen, const std::function<void()>& quit) {
  auto owned = std::make_unique<TRgnWindow>(520, 420, 10, 10);
  TRgnWindow& window = *owned;
  window.SetPos(60, 60);
  window.SetCaption("Пример экрана");
  window.OnClose = [quit](TRgnObject*) { quit(); };
  screen.AddWindow(std::move(owned));

  auto& label = window.Add<TRgnLabel>(480, 24);
  label.Name = "Status";
  label.SetBounds(20, 50, 480, 24);
  label.FontRef().Color = TWinColor(0xFFFFFF);
  label.SetText("Записей в списке: 3");

  // The rows come from a row source: here rows kept in memory, on a screen a query
  // (app/query_rows.h, AttachOwnQuery).
  auto& list = window.Add<TRgnDBRecordList>(480, 240);
  list.SetBounds(20, 120, 480, 240);
  auto& rows = static_cast<TRgnMemoryRows&>(list.TakeDataSet(std::make_unique<TRgnMemoryRows>(
      std::vector<std::string>{"id", "name"})));
  list.AddColumn("id", "#", 40);
  list.AddColumn("name", "Студент", 300);
  rows.Records = {{"1", "Ёлкина Анна"}, {"2", "Иванов Алексей"}, {"3", "Козлова Мария"}};
  rows.Open();

  auto& button = window.Add<TRgnButton>(160, 30, 8, 8);
  button.Name = "Add";
  button.SetBounds(20, 80, 160, 30);
  button.SetCaption("Добавить запись");
  button.OnClick = [&label, &list, &rows](TRgnObject*) {
    const int n = rows.RecordCount() + 1;
    rows.Records.push_back({std::to_string(n), "Студент " + std::to_string(n)});
    list.Reload(true);  // re-reads the rows
    list.GotoRecord(n);
    label.SetText("Записей в списке: " + std::to_string(n));
  };
}
