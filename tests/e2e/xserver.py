"""A private X server for one test: Xvfb on a display number it picks
itself, with helpers to find windows and send keys through xdotool."""
import ctypes
import os
import random
import socket
import subprocess
import time


def wait_for_end(process, timeout=30):
    """(exit code, standard error) of a test's program once it ends; (None,
    standard error) when it has not ended within `timeout` seconds and was
    killed."""
    try:
        _, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        _, err = process.communicate()
        return None, err
    return process.returncode, err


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
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            tree = self.run("xwininfo", "-root", "-children").stdout
            for line in tree.splitlines():
                fields = line.split(None, 1)
                if len(fields) == 2 and fields[1].startswith(f'"{title}":'):
                    return fields[0]
            time.sleep(0.1)
        return None

    def window_of(self, pid, timeout=30.0):
        """The id of a visible window of process `pid`."""
        return self._search(["--pid", str(pid)], timeout)

    def _search(self, criteria, timeout, other_than=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.run("xdotool", "search", "--onlyvisible", *criteria).stdout.split()
            found = [window for window in found if window != other_than]
            if found:
                return found[-1]
            time.sleep(0.2)
        return None

    def gone(self, window, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.run("xdotool", "getwindowname", window).returncode != 0:
                return True
            state = self.run("xwininfo", "-id", window).stdout
            if "IsUnMapped" in state or "IsUnviewable" in state:
                return True
            time.sleep(0.2)
        return False

    def client_size(self, window):
        info = self.run("xwininfo", "-id", window).stdout
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        return int(fields["Width"]), int(fields["Height"])

    def key(self, window, key, hold=0.4):
        """Presses a key for `hold` seconds, as a person does: the engine
        looks at held keys in frames that find no message waiting."""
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
