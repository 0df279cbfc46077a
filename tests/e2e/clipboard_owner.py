#!/usr/bin/python3
"""Holds the X CLIPBOARD with the bytes of a file (UTF-8 text) until killed, as a program the
user copied from would: answers TARGETS and UTF8_STRING/STRING/TEXT requests. Prints "ready"
once it owns the selection. Uses only libX11 through ctypes (no clipboard tool is needed).
Usage: clipboard_owner.py FILE"""
import ctypes
import ctypes.util
import sys

X = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
Atom = Window = Time = ctypes.c_ulong


class SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", Window), ("requestor", Window),
                ("selection", Atom), ("target", Atom), ("property", Atom), ("time", Time)]


class Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", Window), ("selection", Atom),
                ("target", Atom), ("property", Atom), ("time", Time)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("request", SelectionRequest), ("selection", Selection),
                ("pad", ctypes.c_long * 24)]


X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = Window
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XCreateSimpleWindow.restype = Window
X.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
X.XInternAtom.restype = Atom
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X.XSetSelectionOwner.argtypes = [ctypes.c_void_p, Atom, Window, Time]
X.XGetSelectionOwner.restype = Window
X.XGetSelectionOwner.argtypes = [ctypes.c_void_p, Atom]
X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
X.XChangeProperty.argtypes = [ctypes.c_void_p, Window, Atom, Atom, ctypes.c_int, ctypes.c_int,
                              ctypes.c_void_p, ctypes.c_int]
X.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
X.XFlush.argtypes = [ctypes.c_void_p]

SELECTION_CLEAR, SELECTION_REQUEST, SELECTION_NOTIFY = 29, 30, 31
XA_ATOM = 4

data = open(sys.argv[1], "rb").read()
display = X.XOpenDisplay(None)
if not display:
    sys.exit("clipboard_owner: no display")
window = X.XCreateSimpleWindow(display, X.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
atom = lambda name: X.XInternAtom(display, name.encode(), 0)
clipboard, targets, utf8 = atom("CLIPBOARD"), atom("TARGETS"), atom("UTF8_STRING")
texts = {utf8, atom("STRING"), atom("TEXT")}
X.XSetSelectionOwner(display, clipboard, window, 0)
if X.XGetSelectionOwner(display, clipboard) != window:
    sys.exit("clipboard_owner: cannot own the clipboard")
print("ready", flush=True)

event = Event()
while True:
    X.XNextEvent(display, ctypes.byref(event))
    if event.type == SELECTION_CLEAR:
        break
    if event.type != SELECTION_REQUEST:
        continue
    r = event.request
    prop = r.property or r.target
    if r.target == targets:
        offered = (Atom * 4)(targets, *sorted(texts))
        X.XChangeProperty(display, r.requestor, prop, XA_ATOM, 32, 0, offered, 4)
    elif r.target in texts:
        X.XChangeProperty(display, r.requestor, prop, utf8, 8, 0, data, len(data))
    else:
        prop = 0
    reply = Event()
    reply.selection.type = SELECTION_NOTIFY
    reply.selection.requestor = r.requestor
    reply.selection.selection = r.selection
    reply.selection.target = r.target
    reply.selection.property = prop
    reply.selection.time = r.time
    X.XSendEvent(display, r.requestor, 0, 0, ctypes.byref(reply))
    X.XFlush(display)
