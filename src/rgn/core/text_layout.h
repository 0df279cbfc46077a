// The canvas forms of the wrapped-text helpers live in the drawing layer (the message box below
// the region framework uses them too); this header keeps the framework's include working.
#pragma once

#include "platform/graphics/wrapped_text.h"
