// The wait message of a blocking operation: on the host's frame before the operation runs (the
// event loop is held, no later frame would show it), gone when the scope ends however it ends.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/host/headless_host.h"
#include "rgn/core/container.h"
#include "rgn/core/screen.h"
#include "rgn/core/window.h"
#include "rgn/widgets/busy_scope.h"

namespace {

class BusyScope : public ::testing::Test {
 protected:
  BusyScope() {
    auto owned = std::make_unique<TRgnWindow>(340, 240, 10, 10);
    owned->SetPos(10, 10);
    Window = owned.get();
    Screen.AddWindow(std::move(owned));
    Screen.HostIdle();
  }
  THeadlessHost Host{360, 260};
  TRgnScreen Screen{360, 260, &Host};
  TRgnWindow* Window = nullptr;
};

TEST_F(BusyScope, TheWindowIsPresentedAtOnceAndClosedAlsoByAnException) {
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "the operation throws" : "the operation ends");
    const int presents = Host.PresentCount();
    try {
      TBusyScope busy(&Screen, "Загрузка данных...", 160, 40);
      EXPECT_GT(Host.PresentCount(), presents) << "not shown before the operation";
      ASSERT_EQ(Screen.Windows().size(), 2u);
      EXPECT_EQ(Screen.Windows()[1]->Width(), 160);
      EXPECT_EQ(Screen.Windows()[1]->Left(), (360 - 160) / 2);
      if (throws) throw std::runtime_error("сбой");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(Screen.Windows().size(), 1u);
    EXPECT_EQ(Screen.Windows()[0].get(), Window);
    Screen.FlushClosed();
  }
}

// Closed early (before an error message), or closed by someone else meanwhile: the end of the
// scope does nothing more.
TEST_F(BusyScope, AnEarlyOrForeignCloseIsNotRepeated) {
  {
    TBusyScope busy(&Screen, "Сохранение...");
    busy.Close();
    EXPECT_EQ(Screen.Windows().size(), 1u);
    Screen.FlushClosed();
  }
  {
    TBusyScope busy(&Screen, "Сохранение...");
    dynamic_cast<TRgnWindow*>(Screen.Windows()[1].get())->Close();
    Screen.FlushClosed();  // the window is freed
  }
  EXPECT_EQ(Screen.Windows().size(), 1u);
}

TEST_F(BusyScope, ACoverLiesOverTheAreaInItsParentAndIsRemoved) {
  auto& area = Window->Add<TRgnContainer>(200, 100);
  area.SetPos(20, 30);
  const std::size_t children = Window->Items().size();
  {
    TBusyScope busy(area, "Загрузка данных...");
    ASSERT_EQ(Window->Items().size(), children + 1);
    const TRgnObject& cover = *Window->Items().back();
    EXPECT_EQ(cover.Left(), 20);
    EXPECT_EQ(cover.Top(), 30);
    EXPECT_EQ(cover.Width(), 200);
    EXPECT_EQ(cover.Height(), 100);
  }
  EXPECT_EQ(Window->Items().size(), children);
  // Without a screen (a widget on its own) nothing is shown and nothing breaks.
  TBusyScope none(nullptr, "Загрузка...");
}

}  // namespace
