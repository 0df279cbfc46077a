// Gallery page "example": the screen of docs/recipes.md ("A screen"), a window with a
// label, a button and a record list whose rows come from a store, as a staff page's do. Nothing
// here refreshes the screen by hand: every setter draws its object, and the screen shows what
// changed once the event is handled.
#include <functional>
#include <memory>
#include <string>

#include "gallery/example_store.h"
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

  // The store the page reads and writes through; the handlers below keep it alive.
  auto store = std::make_shared<TExampleStore>();

  auto& label = window.Add<TRgnLabel>(480, 24);
  label.Name = "Status";
  label.SetBounds(20, 50, 480, 24);
  label.SetFontColor(TWinColor(0xFFFFFF));
  label.SetText("Записей в списке: " + std::to_string(store->StudentCount()));

  auto& list = window.Add<TRgnDBRecordList>(480, 240);
  list.SetBounds(20, 120, 480, 240);
  TRgnRowSource& rows = list.TakeDataSet(store->StudentRows());
  list.AddColumn("id", "#", 40);
  list.AddColumn("name", "Студент", 300);
  rows.Open();

  auto& button = window.Add<TRgnButton>(160, 30, 8, 8);
  button.Name = "Add";
  button.SetBounds(20, 80, 160, 30);
  button.SetCaption("Добавить запись");
  // A write is a store operation; the list then reads the store again.
  button.OnClick = [&label, &list, store](TRgnObject*) {
    const int id = store->AddStudent("Студент " + std::to_string(store->StudentCount() + 1));
    list.Reload(true);
    list.GotoRecord(id);
    label.SetText("Записей в списке: " + std::to_string(store->StudentCount()));
  };
}
