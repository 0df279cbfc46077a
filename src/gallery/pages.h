// Extra pages of vesk-gallery, chosen with `--page NAME`: each builds its windows on the screen.
// The screen's background is set before the builder runs; afterwards every window is drawn and
// the screen composed. `quit` ends the gallery (the main window's close button calls it).
// A new page: one declaration and one row below, its builder in its own page_NAME.cpp.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TRgnScreen;

using TGalleryBuilder = void (*)(TRgnScreen& screen, const std::function<void()>& quit);

struct TGalleryPage {
  std::string_view Name;
  TGalleryBuilder Build;
};

void BuildControlsPage(TRgnScreen& screen, const std::function<void()>& quit);
void BuildListsPage(TRgnScreen& screen, const std::function<void()>& quit);
void BuildInputPage(TRgnScreen& screen, const std::function<void()>& quit);
void BuildExamplePage(TRgnScreen& screen, const std::function<void()>& quit);
void BuildTestPage(TRgnScreen& screen, const std::function<void()>& quit);

// The message box of every icon, drawn without a window, one under another in a PNG file.
bool SaveMessageBoxScreenshot(const std::string& fileName);

inline const std::vector<TGalleryPage> kGalleryPages = {
    {"controls", BuildControlsPage},
    {"lists", BuildListsPage},
    {"input", BuildInputPage},
    {"example", BuildExamplePage},
    {"test", BuildTestPage},
};
