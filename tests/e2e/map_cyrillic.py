#!/usr/bin/python3
"""Puts the Russian letters of the text in argv[1] that the keymap lacks on free keycodes of the
X display in DISPLAY (lower case plain, upper case with Shift), so that `xdotool type` finds them
in the keymap; they stay there for the display's life. Without this xdotool
binds each such letter to a scratch keycode for the moment of its key press and takes the binding
back at once; a program that reads its events late (a loaded machine) then finds the keycode
bound to nothing, and the letter is lost."""
import ctypes
import ctypes.util
import sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("map_cyrillic: cannot open the display")
low, high = ctypes.c_int(), ctypes.c_int()
x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
count = high.value - low.value + 1
per = ctypes.c_int()
keymap = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
present = {keymap[i] for i in range(count * per.value)}
free = [low.value + i for i in range(count)
        if all(keymap[i * per.value + j] == 0 for j in range(per.value))]
x11.XFree(keymap)

# Keysyms: lower case 0x6c0..0x6df (upper case 0x20 above), ё 0x6a3 / Ё 0x6b3.
LOWER = "юабцдефгхийклмнопярстужвьызшэщчъ"
pairs = {}
for ch in sys.argv[1] if len(sys.argv) > 1 else "":
    low_ch = ch.lower()
    if low_ch == "ё":
        pairs[low_ch] = (0x6a3, 0x6b3)
    elif low_ch in LOWER:
        code = 0x6c0 + LOWER.index(low_ch)
        pairs[low_ch] = (code, code + 0x20)
needed = [pair for pair in pairs.values() if pair[0] not in present]
# Short of free keycodes the letter is left to xdotool's own binding.
for keycode, (lower, upper) in zip(free, needed):
    syms = (ctypes.c_ulong * 2)(lower, upper)
    x11.XChangeKeyboardMapping(display, keycode, 2, syms, 1)
x11.XSync(display, 0)
x11.XCloseDisplay(display)
