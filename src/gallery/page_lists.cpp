// Gallery page "lists": scroll bars, a scroll box, a list, combo boxes (one dropped down) and a
// record list.
//
// The record list shows rows that the private database makes up (10,000 numbered students with
// marks, counted out of a list of ten digits: the client's account may read no table), when one
// is running: the page connects with the settings that scripts/with-test-db exports
// (VESK_TEST_DB_PORT, VESK_TEST_DB_CA for TLS, and VESK_TEST_DB_USER / VESK_TEST_DB_PASSWORD,
// defaults vesk_desk / vesk-desk-2026), for example
//   ./scripts/with-test-db build/dev/vesk-gallery --page lists
// Without them, or when the server does not answer, the list stays empty and the page says why.
#include <cstdlib>
#include <memory>
#include <string>

#include "screens/query_row_source.h"
#include "gallery/pages.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/text/case_mapping.h"
#include "rgn/core/button.h"
#include "rgn/core/window.h"
#include "rgn/core/label.h"
#include "rgn/core/screen.h"
#include "rgn/widgets/combo_box.h"
#include "rgn/widgets/list.h"
#include "rgn/widgets/record_list.h"
#include "rgn/widgets/scroll_bar.h"
#include "rgn/widgets/scroll_box.h"

namespace {

// Every caption is size 11 and aligned to its top line, so a taller label (the 48 and 44 used
// below) keeps its first line at the same place and leaves room for a wrapped second one.
TRgnLabel& Caption(TRgnContainer& parent, int x, int y, int w, const std::string& text,
                   TWinColor color = TWinColor(0xE0E0E0), int h = 24) {
  auto& l = parent.Add<TRgnLabel>(w, h);
  l.SetPos(x, y);
  l.SetFontSize(11);
  l.SetFontColor(color);
  l.SetLineAlignment(saNear);
  l.SetText(text);
  return l;
}

// Forwards the size arguments to the container's Add and then positions the new object, so each
// widget is made and placed in one call.
template <class T, class... Args>
T& Place(TRgnContainer& parent, int x, int y, Args&&... args) {
  T& obj = parent.Add<T>(std::forward<Args>(args)...);
  obj.SetPos(x, y);
  return obj;
}

const char* const kFaculties[] = {"Экономика", "Право", "Менеджмент", "Информатика",
                                  "Психология", "Финансы и кредит", "Бухгалтерский учёт"};

void ScrollingAndLists(TRgnScreen& screen, const std::function<void()>& quit) {
  // The window handed back by AddWindow is the one just made here, so the downcast to TRgnWindow
  // holds.
  auto& win = static_cast<TRgnWindow&>(*screen.AddWindow(std::make_unique<TRgnWindow>(440, 640, 10, 10)));
  win.SetPos(20, 40);
  win.SetCaption("Прокрутка, списки, выпадающие списки");
  win.OnClose = [quit](TRgnObject*) { quit(); };

  Caption(win, 16, 44, 400, "Полосы прокрутки и прокручиваемая область");
  auto& vbar = Place<TRgnScrollBar>(win, 16, 74, 10, 140);
  vbar.SetVertical(true);
  vbar.SetMax(100);
  vbar.SetPageSize(25);
  vbar.SetPosition(30);
  auto& hbar = Place<TRgnScrollBar>(win, 40, 74, 150, 10);
  hbar.SetMax(100);
  hbar.SetPageSize(10);
  hbar.SetPosition(60);
  auto& position = Caption(win, 40, 90, 160, "Позиция: 60", TWinColor(0xFFFFFF));
  // The label and the bar are captured by reference, so both must live as long as this handler can
  // run.
  hbar.OnChange = [&position, &hbar](TRgnObject*) {
    position.SetText("Позиция: " + std::to_string(int(hbar.Position())));
  };

  // A scroll box whose content is larger both ways: both bars.
  auto& box = Place<TRgnScrollBox>(win, 210, 74, 214, 140);
  // 8 rows by 3 columns give 24 buttons; the content reaches 6 + 2*100 + 90 = 296 wide and 6 +
  // 7*32 + 26 = 256 high, more than the box's 214 by 140, so both bars appear.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 3; ++c) {
      auto b = std::make_unique<TRgnButton>(90, 26, 4, 4);
      b->SetPos(6 + c * 100, 6 + r * 32);
      b->SetCaption("Кнопка " + std::to_string(r * 3 + c + 1));
      box.AddObject(std::move(b));
    }

  Caption(win, 16, 226, 400, "Список: строка под указателем и выбранная подсвечены");
  auto& list = Place<TRgnList>(win, 16, 256, 200, 150);
  // Item ids run 1..30 and texts run ЭК-101..ЭК-130, so index 12 below is ЭК-113, the text the
  // caption starts with.
  for (int i = 0; i < 30; ++i) list.AddItem(i + 1, "Группа ЭК-" + std::to_string(101 + i));
  list.ItemsChanged();
  list.SetItemIndex(12);
  auto& chosen = Caption(win, 230, 256, 190, "Выбрано: Группа ЭК-113", TWinColor(0xFFFFFF), 48);
  list.OnChange = [&list, &chosen](TRgnObject*) {
    // ItemAt can give null when no row is chosen; the caption then keeps its old text.
    if (const TRgnListItem* item = list.ItemAt(list.ItemIndex())) chosen.SetText("Выбрано: " + item->Text);
  };

  Caption(win, 16, 420, 400, "Выпадающие списки: закрытый и раскрытый");
  auto& closed = Place<TRgnComboBox>(win, 16, 450, 190, 26);
  // The id is the count before the item is added, so the faculties get ids 1..7 in array order.
  for (const char* f : kFaculties) closed.List()->AddItem(closed.List()->Count() + 1, f);
  closed.SelectByText("Информатика");
  auto& open = Place<TRgnComboBox>(win, 230, 450, 190, 26);
  const char* sessions[] = {"1 сессия", "2 сессия", "3 сессия"};
  for (const char* s : sessions) open.List()->AddItem(open.List()->Count() + 1, s);
  // Id 2 is "2 сессия", the second entry added.
  open.SelectById(2);
  // Empty until the first change of the closed combo box.
  auto& note = Caption(win, 16, 560, 400, "", TWinColor(0xFFFFFF));
  closed.OnChange = [&closed, &note](TRgnObject*) { note.SetText("Факультет: " + closed.Text()); };
  // Dropped down only after its items and selection are set, so the open list shows the chosen
  // row.
  open.DropDown();
}

// The settings of the private database from the environment; empty port when none is set.
std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // An empty value counts as unset, so the fallback is used.
  return value && *value ? value : fallback;
}

// Takes the first installed ODBC driver whose upper-cased name contains MYSQL; with none, it
// returns the fixed MariaDB name.
std::string MySqlDriver() {
  for (const auto& name : OdbcDriverNames())
    if (UpperCase(name).find("MYSQL") != std::string::npos) return name;
  return "MariaDB Unicode";
}

void RecordListWindow(TRgnScreen& screen) {
  auto& win = static_cast<TRgnWindow&>(*screen.AddWindow(std::make_unique<TRgnWindow>(530, 640, 10, 10)));
  win.SetPos(474, 40);
  win.SetCaption("Список записей из базы данных");

  // The connection outlives the screen's windows: the page lives until the program ends.
  static Connection db;
  auto& list = Place<TRgnDBRecordList>(win, 16, 92, 498, 490);
  // The query is attached before the port check, so the list has its data source on every path,
  // including the ones that return early.
  Query& query = AttachOwnQuery(list, db);
  list.SetRowHeight(26);
  auto& status = Caption(win, 16, 44, 498, "", TWinColor(0xFFFFFF), 44);
  const std::string port = Setting("VESK_TEST_DB_PORT", "");
  // Without a port no connection is tried; the status text gives the reason and how to get rows.
  if (port.empty()) {
    status.SetText(
        "База данных не запущена, поэтому список пуст.\rСтроки появятся при запуске через scripts/with-test-db.");
    return;
  }
  // Only DbError is caught here; any other exception leaves this function.
  try {
    // The port from the environment and the optional CA file go into the ODBC connection string;
    // WithTls gets the CA setting, which may be empty.
    db.ConnectionString = WithTls("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=" +
                                      MySqlDriver() + ";SERVER={127.0.0.1};DATABASE=ravn;PORT=" + port +
                                      ";COLUMN_SIZE_S32=1\"",
                                  Setting("VESK_TEST_DB_CA", ""));
    db.Open(Setting("VESK_TEST_DB_USER", "vesk_desk"), Setting("VESK_TEST_DB_PASSWORD", "vesk-desk-2026"));
    // The four digit tables cross-joined give seq = 1 + a + 10b + 100c + 1000e, from 1 to 10000.
    // For example seq 3 gives mark 'зачтено' (3 % 3 = 0, 3 % 5 = 3 > 1), seq 5 gives null (5 % 5 =
    // 0), and seq 4 gives 2 + 4 % 4 = 2.
    query.SetSQL(
        "with digits(d) as (select 0 union all select 1 union all select 2 union all select 3 union all "
        "select 4 union all select 5 union all select 6 union all select 7 union all select 8 union all select 9) "
        "select seq as id, concat(elt(1 + seq % 6, 'Иванов', 'Петрова', 'Ёлкина', 'Сидоров', "
        "'Кузнецова', 'Фёдоров'), ' ', elt(1 + seq % 4, 'А.', 'Б.', 'В.', 'Г.'), ' ', seq) as name, "
        "elt(1 + seq % 7, 'Экономика', 'Право', 'Менеджмент', 'Информатика', 'Психология', "
        "'Финансы', 'Учёт') as faculty, "
        "case when seq % 3 = 0 and seq % 5 > 1 then 'зачтено' when seq % 5 = 0 then null "
        "else 2 + seq % 4 end as mark, "
        "case when seq % 11 = 0 then 'нет' else 'есть' end as active "
        "from (select 1 + a.d + 10 * b.d + 100 * c.d + 1000 * e.d as seq "
        "from digits a cross join digits b cross join digits c cross join digits e) numbers order by seq");
    // The column keys match the aliases of the query: id, name, faculty, mark, active.
    list.AddColumn("id", "#", 44);
    list.AddColumn("name", "Студент", 170);
    list.AddColumn("faculty", "Факультет", 110);
    list.AddColumn("mark", "Оценка", 60);
    list.AddColumn("active", "Доступ", 50);
    query.Open();
    list.GotoRecord(3);
    status.SetText("Строки из частной базы данных (порт " + port + "): " +
                   std::to_string(query.RecordCount()) + " записей");
  } catch (const DbError& e) {
    // The server's own error text follows the explanation.
    status.SetText("База данных не отвечает: список пуст. " + std::string(e.what()));
  }
}

}  // namespace

// The record-list window is added first and the scrolling window second; only the second sets
// OnClose, so closing it is what calls quit.
void BuildListsPage(TRgnScreen& screen, const std::function<void()>& quit) {
  RecordListWindow(screen);
  ScrollingAndLists(screen, quit);
}
