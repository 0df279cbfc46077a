/*
 * Turns a TListPanel description into a configured list box: columns, hint fields, tool-bar
 * buttons in Actions order, the double-click handler and the master links. Each button is pushed
 * into box.Buttons under its name, so ActionButton finds it by name. Follow handlers are appended
 * to the master's click and current-change events rather than replacing them, so every follower of
 * one master runs, earliest first.
 */
#include "screens/list_panel.h"

#include <utility>

#include "rgn/core/container.h"

namespace {

TListAction Standard(const std::string& icon, const std::string& hint, TListHandler run) {
  TListAction action;
  action.Icon = icon;
  action.Hint = hint;
  action.Run = std::move(run);
  return action;
}

// Runs `next` after whatever the event ran before: several lists may follow one master.
template <class... Args>
void Chain(std::function<void(Args...)>& event, const TListHandler& next, TVeskDBRecordListBox& detail) {
  // The previous handler moves into the new lambda, so each call nests one more layer. The event's
  // arguments reach only the earlier handler, and the detail list is held by raw pointer for as
  // long as the master's events live.
  event = [before = std::move(event), next, list = &detail](Args... args) {
    if (before) before(args...);
    next(*list);
  };
}

void AddButton(TVeskDBRecordListBox& box, const TListAction& action) {
  auto& button = box.ToolBar->AddNewButton<TRgnButton>(24, 24, 4, 4);
  button.Name = action.Name;
  button.SetColor(TVeskDBRecordListBox::kButtonColor);
  button.SetImageFile(ImgDir + action.Icon);
  button.SetHint(action.Hint);
  box.Buttons.push_back(&button);
  // A Refresh button ignores Run and reopens its own list. An Own action with an empty Run gets no
  // click handler at all.
  if (action.Kind == TListAction::TKind::Refresh) {
    TVeskDBRecordListBox* list = &box;
    button.OnClick = [list](TRgnObject*) { ReopenList(*list); };
  } else if (action.Run) {
    TVeskDBRecordListBox* list = &box;
    button.OnClick = [run = action.Run, list](TRgnObject*) { run(*list); };
  }
}

}  // namespace

TListAction AddAction(const std::string& hint, TListHandler run) {
  return Standard("Btn/add.png", hint, std::move(run));
}

TListAction EditAction(const std::string& hint, TListHandler run) {
  return Standard("Btn/edit.png", hint, std::move(run));
}

TListAction DeleteAction(const std::string& hint, TListHandler run) {
  return Standard("Btn/del.png", hint, std::move(run));
}

TListAction RefreshAction(const std::string& name) {
  // No handler here; AddButton wires the reopen by its Kind.
  TListAction action = Standard("Btn/refresh.png", "Обновить список", nullptr);
  action.Kind = TListAction::TKind::Refresh;
  action.Name = name;
  return action;
}

TListAction OwnAction(const std::string& name, const std::string& icon, const std::string& hint,
                      TListHandler run) {
  TListAction action = Standard(icon, hint, std::move(run));
  action.Name = name;
  return action;
}

TVeskDBRecordListBox& AddListPanel(TRgnContainer& page, TListPanel panel) {
  auto& box = page.Add<TVeskDBRecordListBox>(panel.Width, panel.Height);
  box.Name = panel.Name;
  box.SetRows(std::move(panel.Rows));
  box.SetPos(panel.Left, panel.Top);
  TRgnDBRecordList& list = *box.RecordList;
  list.SetFontSize(10);
  list.SetRowHeight(26);
  box.ToolBar->SetColor(0x20000000);
  box.ToolBar->SetBorderColor(0x80000000);
  if (panel.ToolBar) {
    box.SizeToolbar();
    for (const TListAction& action : panel.Actions) AddButton(box, action);
  }
  for (const TListColumn& column : panel.Columns) list.AddColumn(column.Field, column.Caption, column.Width);
  std::vector<TRgnDBRecListColumn> hints;
  for (const TListHintField& hint : panel.HintFields) hints.push_back({hint.Field, 0, hint.Caption});
  list.SetHintFields(std::move(hints));
  if (panel.OnOpenRecord)
    list.OnRecordDblClick = [open = panel.OnOpenRecord, self = &box](TRgnObject*, int) { open(*self); };
  // Both a click and a change of current record trigger the follower. Without either Master or
  // Follow, the panel follows nothing.
  if (panel.Master && panel.Follow) {
    TRgnDBRecordList& master = *panel.Master->RecordList;
    Chain(master.OnRecordClick, panel.Follow, box);
    Chain(master.OnCurrentChange, panel.Follow, box);
  }
  // The query is opened only after the columns, buttons and links are set. With OpenNow false it
  // stays closed until a follower or a refresh reopens it.
  if (panel.OpenNow) RunUserOperation([&] { box.OwnQuery->Open(); }, TFailureNotice::Load);
  return box;
}

TListHandler ReopenWithMasterField(const TVeskDBRecordListBox& master, const std::string& param,
                                  const std::string& masterField) {
  const TVeskDBRecordListBox* from = &master;
  return [from, param, masterField](TVeskDBRecordListBox& detail) {
    // The master's field is read at each call, not when the handler is built, so the detail tracks
    // whatever record is current at that moment.
    ReopenWith(detail, param, CurrentInt(*from, masterField));
  };
}

TRgnButton* ActionButton(const TVeskDBRecordListBox& box, const std::string& name) {
  for (TRgnButton* button : box.Buttons)
    if (button->Name == name) return button;
  return nullptr;
}

int ToolBarEnd(const TVeskDBRecordListBox& box) {
  const TRgnToolBar& toolbar = *box.ToolBar;
  // When ButtonAt gives null, the tool bar's indent is the result.
  const TRgnObject* last = toolbar.ButtonAt(toolbar.ButtonCount() - 1);
  return last ? last->Right() : toolbar.Indent();
}
