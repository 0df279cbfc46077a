// Inside the graphics layer only: the pango and cairo pieces that text measurement, the
// plain-line renderer and the canvas share. fontconfig is set up once; a TFont becomes a pango
// font description (kept for the few fonts in use) and a layout; the pango contexts live for
// the program (GUI thread only) at 96 dpi for the latest text-rendering hint.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <optional>
#include <string_view>

#include "platform/image/color.h"
#include "platform/graphics/font.h"

// InitFontConfig() unless it has run.
void EnsureFontConfig();

// Sets the layout's font and its text (UTF-8, handed over as it is), with underline and strike-out.
void ConfigureLayout(PangoLayout* layout, const TFont& font, std::string_view text);

// A pango context kept for the life of the program (GUI thread only), set up at 96 dpi for the
// text-rendering hint of its latest use.
struct TPangoContext {
  PangoContext* Context = nullptr;
  std::optional<TTextHint> Hint;  // none before the first use
  PangoContext* For(TTextHint hint);
};

// The context pango draws with, for every canvas.
PangoContext* DrawingContext(TTextHint hint);
// The drawing context as a picture's canvas brings it up to date (all our pictures are image
// surfaces of one kind, so one small surface stands for them): what the glyph pictures of plain
// lines are learnt with.
PangoContext* DrawingContextForImages(TTextHint hint);

// The colour as cairo's source (straight ARGB to cairo's doubles).
void SetSource(cairo_t* cr, TArgb c);
