#!/usr/bin/env python3
"""Shows one window named "steady" and, beside it, creates and destroys a window every few milliseconds until
killed: windows that a search lists and then cannot read. Talks to libX11 directly, so it needs nothing but
the X client library every X program has.

    window_churn.py   (on $DISPLAY; prints "ready" once "steady" is shown)
"""
import ctypes
import sys
import time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 2 + \
    [ctypes.c_uint] + [ctypes.c_ulong] * 2
for name in ("XMapWindow", "XDestroyWindow"):
    getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("window_churn.py: cannot open the display")
root = x11.XDefaultRootWindow(display)


def shown(name):
    window = x11.XCreateSimpleWindow(display, root, 10, 10, 40, 40, 0, 0, 0)
    x11.XStoreName(display, window, name)
    x11.XMapWindow(display, window)
    return window


shown(b"steady")
x11.XSync(display, 0)
print("ready", flush=True)
while True:
    passing = shown(b"passing")
    x11.XSync(display, 0)
    x11.XDestroyWindow(display, passing)
    x11.XSync(display, 0)
    time.sleep(0.002)  # leaves the searches some of the server
