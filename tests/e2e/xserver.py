"""A private X server for one test: Xvfb on a display number it picks
itself, with helpers to find windows and send keys through xdotool, and the
waits of the end-to-end tests: for a state to come (`wait_until`, `poll`),
for a line of a program's output (`Lines`), for a window's picture to change
(`window_picture`, `wait_for_frames`), for a program's end (`wait_for_end`).
A test waits for what it needs, never for a fixed time."""
import ctypes
import os
import random
import socket
import subprocess
import threading
import time


class TimedOut(AssertionError):
    """What a test waited for did not come in time."""


def poll(predicate, timeout, interval=0.05):
    """The first true value of `predicate()`, asked every `interval` seconds
    for `timeout` seconds (at least once); its last, false value when none
    came."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def wait_until(predicate, timeout, what, interval=0.05, process=None):
    """The first true value of `predicate()`, asked every `interval` seconds.
    Raises TimedOut naming `what` when none has come within `timeout`
    seconds, or at once when `process` (the program whose state is awaited)
    has ended without it."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if process is not None and process.poll() is not None:
            value = predicate()
            if value:
                return value
            raise TimedOut(f"the program ended (exit {process.returncode}) while waiting for {what}")
        if time.monotonic() >= deadline:
            raise TimedOut(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


class Lines:
    """The lines a program writes to one of its pipes (opened as text),
    collected by a thread of their own as they come, so that a test can wait
    for one while the program runs."""

    def __init__(self, stream):
        self._lines = []
        self._ended = False
        self._changed = threading.Condition()
        self._reader = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._reader.start()

    def _read(self, stream):
        for line in stream:
            with self._changed:
                self._lines.append(line.rstrip("\n"))
                self._changed.notify_all()
        with self._changed:
            self._ended = True
            self._changed.notify_all()

    def all(self):
        with self._changed:
            return list(self._lines)

    def text(self):
        return "".join(line + "\n" for line in self.all())

    def wait_for(self, wanted, timeout, what=None, start=0):
        """The index of the first line from index `start` on that contains
        `wanted` (a string) or for which `wanted(line)` is true. Raises
        TimedOut naming `what` (or the string) when none has come within
        `timeout` seconds or the stream has ended without one."""
        match = (lambda line: wanted in line) if isinstance(wanted, str) else wanted
        what = what or f"the line {wanted!r}"
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for index in range(start, len(self._lines)):
                    if match(self._lines[index]):
                        return index
                start = max(start, len(self._lines))
                if self._ended:
                    raise TimedOut(f"the program's output ended without {what}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimedOut(f"timed out after {timeout:g} s waiting for {what}")
                self._changed.wait(left)

    def join(self, timeout=10):
        self._reader.join(timeout)


def wait_for_end(process, timeout=30, lines=None):
    """(exit code, standard error) of a test's program once it ends; (None,
    standard error) when it has not ended within `timeout` seconds and was
    killed. lines: the Lines that read its standard error, if any."""
    if lines is not None:
        try:
            code = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            code = None
        lines.join()
        return code, lines.text()
    try:
        _, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        _, err = process.communicate()
        return None, err
    return process.returncode, err


class _XImage(ctypes.Structure):
    """The head of Xlib's XImage, up to its destroy function."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


_x11 = None
# An X error (a window that has gone meanwhile) makes the call fail instead
# of ending the test (Xlib's default handler exits).
_IGNORE_X_ERROR = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)


def _libx11():
    global _x11
    if _x11 is None:
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler.restype = ctypes.c_void_p
        uint = ctypes.POINTER(ctypes.c_uint)
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), uint, uint, uint, uint]
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XSetErrorHandler(ctypes.cast(_IGNORE_X_ERROR, ctypes.c_void_p))
        _x11 = x
    return _x11


def window_picture(window, display=None):
    """The pixels of `window` (an id as xdotool prints it) as the X server
    holds them now, as bytes; None when it cannot be read (gone, unmapped).
    display: the server's name (default: DISPLAY). Each call opens a
    connection of its own and closes it: one kept open would end the test's
    process if the server died."""
    x = _libx11()
    connection = x.XOpenDisplay(display.encode() if display else None)
    if not connection:
        return None
    try:
        root, left, top = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not x.XGetGeometry(connection, int(window, 0), ctypes.byref(root), ctypes.byref(left),
                              ctypes.byref(top), ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                              ctypes.byref(depth)) or width.value == 0 or height.value == 0:
            return None
        every_plane, z_pixmap = ctypes.c_ulong(-1).value, 2
        image = x.XGetImage(connection, int(window, 0), 0, 0, width.value, height.value, every_plane, z_pixmap)
        if not image:
            return None
        try:
            return ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        finally:
            image.contents.destroy_image(ctypes.cast(image, ctypes.c_void_p))
    finally:
        x.XCloseDisplay(connection)


def wait_for_frames(window, timeout, what, display=None, process=None):
    """Waits until the program drawing into `window` has drawn a whole frame
    after this call: its picture has changed twice (the first change may be
    the end of a frame begun before the call). Raises TimedOut naming `what`
    (the program's drawing) otherwise. The scene must move, as a falling or
    spawning object makes it do."""
    last = [window_picture(window, display)]

    def changed():
        now = window_picture(window, display)
        if now is None or now == last[0]:
            return False
        last[0] = now
        return True

    for change in ("a frame", "a second frame"):
        wait_until(changed, timeout, f"{change} of {what}", interval=0.02, process=process)


class XServer:
    """Xvfb picks a free display number itself (-displayfd). Its screen gets
    an unusual size, checked through xdpyinfo, so that a test never talks to
    another server that happens to answer on the same number. -noreset: by
    default the server resets whenever its last client leaves, and a client
    that connects during the reset (a program under test, right after a
    short-lived xdotool) loses its connection. reset=True leaves that default
    in place, as a server started by hand has it. number: the display number
    to take instead (for a client started before its server). arguments: more
    of the server's options (-ardelay, -arinterval)."""

    def __init__(self, width=1280, height=1024, reset=False, number=None, arguments=()):
        for attempt in range(5):
            w, h = width + 8 * random.randint(1, 60), height + 8 * random.randint(1, 60)
            read_fd, write_fd = os.pipe()
            self.process = subprocess.Popen(
                ["Xvfb"] + ([] if number is None else [f":{number}"])
                + ["-displayfd", str(write_fd), "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp"]
                + ([] if reset else ["-noreset"]) + list(arguments),
                pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_fd)
            with os.fdopen(read_fd) as pipe:
                number = pipe.readline().strip()
            self.display = ":" + number
            self.env = dict(os.environ, DISPLAY=self.display)
            self.env.pop("WAYLAND_DISPLAY", None)
            if number and f"dimensions:    {w}x{h} pixels" in self.run("xdpyinfo").stdout:
                return
            self.close()
        raise RuntimeError("could not start a private Xvfb")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        if getattr(self, "held", False):
            self.socket_hold.close()
            if self._lock_names_this_process():
                os.remove(self._lock())
            self.held = False

    def kill_and_hold(self):
        """Kills the server as a crash would, and keeps its display number
        from the next Xvfb (another test's) until close(), so that a client
        of the dead server reaches no other server under the same name. Its
        lock file is made to name this live process while the server still
        holds the number (replaced in one step): once the server is dead, an
        Xvfb starting meanwhile would take the number, the stale lock first."""
        held = self._lock() + f".{os.getpid()}"
        with open(held, "w") as lock:
            lock.write("%10d\n" % os.getpid())
        os.replace(held, self._lock())
        self.held = True
        self.process.kill()
        self.process.wait()
        # Xvfb -displayfd picks its number by the sockets it can bind, not by
        # the lock files: the server's abstract socket name is taken too (a
        # client's connection to it is refused, as to the dead server's).
        self.socket_hold = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket_hold.bind("\0/tmp/.X11-unix/X" + self.display[1:])

    def _lock(self):
        return f"/tmp/.X{self.display[1:]}-lock"

    def _lock_names_this_process(self):
        try:
            with open(self._lock()) as lock:
                return int(lock.read().split()[0]) == os.getpid()
        except (OSError, ValueError, IndexError):
            return False

    def run(self, *args, timeout=20):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=timeout)

    def find_window(self, name, timeout=30.0, other_than=None):
        """The id of a visible window whose title is exactly `name`, other
        than the window `other_than`."""
        return self._search(["--name", f"^{name}$"], timeout, other_than)

    def find_box(self, title, timeout=30.0):
        """The id of a top-level window titled exactly `title` that SDL's
        message box made (xdotool does not see the names of those)."""
        def box():
            for line in self.run("xwininfo", "-root", "-children").stdout.splitlines():
                fields = line.split(None, 1)
                if len(fields) == 2 and fields[1].startswith(f'"{title}":'):
                    return fields[0]
            return None

        return poll(box, timeout, interval=0.1)

    def window_of(self, pid, timeout=30.0):
        """The id of a visible window of process `pid`."""
        return self._search(["--pid", str(pid)], timeout)

    def _search(self, criteria, timeout, other_than=None):
        def found():
            windows = self.run("xdotool", "search", "--onlyvisible", *criteria).stdout.split()
            windows = [window for window in windows if window != other_than]
            return windows[-1] if windows else None

        return poll(found, timeout, interval=0.2)

    def gone(self, window, timeout=20.0):
        """The window has been destroyed or unmapped (False if not within
        `timeout` seconds)."""
        def gone():
            if self.run("xdotool", "getwindowname", window).returncode != 0:
                return True
            state = self.run("xwininfo", "-id", window).stdout
            return "IsUnMapped" in state or "IsUnviewable" in state

        return poll(gone, timeout, interval=0.2)

    def client_size(self, window):
        info = self.run("xwininfo", "-id", window).stdout
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        return int(fields["Width"]), int(fields["Height"])

    def key(self, window, key, hold=0.4):
        """Presses a key for `hold` seconds, as a person does: the engine
        looks at held keys in frames that find no message waiting. (The hold
        is the press itself, not a wait: what it brings about is waited for
        by the caller.)"""
        self.run("xdotool", "windowfocus", "--sync", window)
        self.run("xdotool", "keydown", key)
        time.sleep(hold)
        return self.run("xdotool", "keyup", key)


class WindowWatch:
    """A connection of the test's own to the server that hears of every
    top-level window made or destroyed (CreateNotify, DestroyNotify on the
    root window: `kinds`), as it happens. Close it before the server is
    killed: the X library ends the process that holds a connection whose
    server dies."""

    CREATE_NOTIFY = 16
    DESTROY_NOTIFY = 17
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display, kinds=(CREATE_NOTIFY,)):
        self.kinds = kinds
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        for name in ("XFlush", "XPending", "XCloseDisplay"):
            getattr(self.x, name).argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open {display}")
        self.x.XSelectInput(self.display, self.x.XDefaultRootWindow(self.display), self.SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.display)

    def next_change(self, timeout=30.0):
        """The moment (microseconds, monotonic clock) when the next window
        of the kinds watched is made or destroyed, or None."""
        event = ctypes.create_string_buffer(192)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.x.XPending(self.display) > 0:
                self.x.XNextEvent(self.display, event)
                if int.from_bytes(event.raw[:4], "little") in self.kinds:
                    return time.monotonic_ns() // 1000
            time.sleep(0.0002)
        return None

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None
