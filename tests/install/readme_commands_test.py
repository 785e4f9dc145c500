"""Every command of README.md and of the docs/ pages it links, read as a
newcomer reads them: the README first, then each page in the order the
README first links it, each page from top to bottom. The commands are run
as written, in that order, in one copy of the source tree (a fresh clone:
no build folder), from its top folder, in a shell whose exported variables
carry on from one command to the next, with a home folder of its own and
without a display. The fenced programs that a page says to save (`hello.c`,
`hello.py`, ...) are saved there first. What a page shows a command
printing ("prints, on standard error: ...") is compared with what it
printed.

A command that cannot run here (it changes the machine, needs Windows or a
person, or takes hours) must be named in COMMANDS with the test that runs
it or the reason it is not run, so that a command added to a page is either
run or accounted for. Every C# block of the pages is compiled with Mono's
mcs, as the pages say it compiles.

The first command builds the engine and CV01 into build-demo/ as it would
for a reader (ODE comes from the shared cache that scripts/prepare-ode.sh
fills; ccache, where the build uses it, keeps its own cache).

    readme_commands_test.py [unittest arguments]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
with open(os.path.join(SOURCE, "VERSION")) as version_file:
    VERSION = version_file.read().strip()


class Run:
    """A command run as written; `status` is its expected exit status and
    `last_line` the start of what its standard error ends with, if given."""

    def __init__(self, note="", status=0, last_line=None):
        self.note, self.status, self.last_line = note, status, last_line


# Every command of the pages: run here, or where it is run and why not here.
WHOLE_SUITE = "the whole suite, whose part this test is (scripts/run-tests.sh)"
MACHINE = "changes the machine"
WINDOWS = "Windows or Wine: scripts/test-windows.sh (the Windows pass of scripts/run-tests.sh)"
BENCH = "the benchmarks: minutes of measuring (scripts/run-benchmarks.sh; bench/)"
COMMANDS = {
    # README.md
    "scripts/run-demo.sh": Run("without a display: builds, then CV01's one line", status=1,
                               last_line="CV01: no display to show the form on"),
    "scripts/run-tests.sh": WHOLE_SUITE,
    "scripts/run-demo.sh --build-only": Run(),
    'export PKG_CONFIG_PATH="$PWD/build-demo"': Run(),
    "cc hello.c $(pkg-config --cflags --libs corvane-engine) -o hello": Run(),
    "./hello > /dev/null": Run(),
    "cc window.c $(pkg-config --cflags --libs corvane-engine) -o window": Run(
        "built; the loop until Escape runs in readme.examples"),
    "PYTHONPATH=python python3 hello.py > /dev/null": Run(),
    "mcs -out:HelloBox.exe examples/csharp/HelloBox.cs bindings/csharp/CorvaneEngine.cs": Run(),
    'LD_LIBRARY_PATH="$PWD/build-demo/engine" mono HelloBox.exe > /dev/null': Run(),
    # docs/times.md
    "scripts/time-set-up.sh": "a measurement (a clone, builds and the quick benchmarks): its output is the page's "
                              "table; run by hand on an otherwise quiet machine",
    # docs/building.md
    "scripts/prepare-ode.sh": Run("ODE is in the cache already: it prints where"),
    "cmake -S . -B build": Run(),
    'cmake --build build -j"$(nproc)"': "the whole build: scripts/run-tests.sh's, which this test is part of",
    "ctest --test-dir build --output-on-failure": WHOLE_SUITE,
    'cmake -S examples/c -B build-example -DCMAKE_PREFIX_PATH="$PWD/build-demo"': Run(),
    "cmake --build build-example": Run(),
    "build-example/drop_boxes 330 > /dev/null": Run(),
    "sudo cmake --install build-demo": "install.tree_and_examples (an install for /usr/local, seen there in a "
                                       "private mount namespace); here it would change the machine",
    "sudo ldconfig": MACHINE + "; the tests find the library by its run path or path",
    "/usr/bin/python3 -c 'import corvane; print(corvane.__version__, corvane.init_physics())'": (
        "install.tree_and_examples (Debian's python3 imports the /usr/local install in isolated mode)"),
    'cmake --install build-demo --prefix "$HOME/.local"': Run(),
    'export PKG_CONFIG_PATH="$HOME/.local/lib/pkgconfig" CMAKE_PREFIX_PATH="$HOME/.local"': Run(),
    'export LD_LIBRARY_PATH="$HOME/.local/lib"': Run(),
    "sudo cmake --build build-demo --target uninstall": Run("sudo as the shell's own when run by root; the "
                                                            "install it undoes is the one into $HOME/.local"),
    "cmake --build build-demo --target package": Run(),
    f"sudo apt install ./build-demo/corvane-engine_{VERSION}_amd64.deb": (
        "install.minimal_debian (apt-get install of the package into a minimal Debian 12)"),
    "sudo apt purge corvane-engine": "install.minimal_debian (apt-get purge there, and nothing left)",
    "scripts/make-picture.sh": "picture.scene (the script run into the build tree and its picture checked)",
    "scripts/make-form-picture.sh": "picture.form (the form drawn on a private Xvfb and compared with the picture)",
    # docs/python.md
    "/usr/bin/python3 -m venv ~/corvane-venv": Run(),
    "~/corvane-venv/bin/pip install ./python": "python.PipInstall (it fetches setuptools from PyPI)",
    "~/corvane-venv/bin/pip install --no-index --find-links /usr/share/python-wheels ./python": Run(),
    'CORVANE_LIBRARY="$PWD/build-demo/engine/libCorvaneEngine.so" ~/corvane-venv/bin/python -c '
    "'import corvane; print(corvane.__version__, corvane.init_physics())'": Run(),
    "PYTHONPATH=python python3 pile.py": Run(),
    "PYTHONPATH=python python3 quiet.py": Run(),
    "python3 examples/drop_boxes.py": Run(),
    "python3 examples/drop_boxes.py 0 --window": "needs a display and a person's Escape; readme.examples runs "
                                                 "the window loops on Xvfb",
    # docs/csharp.md
    "sudo apt-get install --no-install-recommends mono-mcs mono-runtime": MACHINE + " (scripts/install-deps.sh "
                                                                                    "installs them)",
    "cp build-demo/engine/libCorvaneEngine.so.1 libCorvaneEngine.so": Run(),
    "mono HelloBox.exe > /dev/null": Run(),
    # docs/windows.md
    r"cl /I CorvaneEngine-1.0.0-win32\include app.c CorvaneEngine-1.0.0-win32\lib\CorvaneEngine.lib": WINDOWS,
    r"copy CorvaneEngine-1.0.0-win32\bin\CorvaneEngine.dll .": WINDOWS,
    "i686-w64-mingw32-gcc app.c -I CorvaneEngine-1.0.0-win32/include CorvaneEngine-1.0.0-win32/lib/"
    "CorvaneEngine.dll.a -o app.exe": WINDOWS,
    r"set PYTHONPATH=C:\CorvaneEngine-1.0.0-win64\bindings\python": WINDOWS,
    'python -c "import corvane; print(corvane.__version__, corvane.init_physics())"': WINDOWS,
    "scripts/build-windows.sh": WINDOWS,
    "scripts/test-windows.sh": WINDOWS,
    "ctest --preset mingw-x86_64 -R wine.cv01_session": WINDOWS,
    "ctest --preset mingw-i686 -L wine32 -R held_key --repeat until-fail:5": WINDOWS,
    "sudo apt-get install --no-install-recommends wine64": MACHINE,
    "cd build-windows/x86_64/bin && /usr/lib/wine/wine64 CV01.exe": WINDOWS,
    "sudo dpkg --add-architecture i386 && sudo apt-get update": MACHINE,
    "sudo apt-get install wine32:i386 libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386": MACHINE,
    "scripts/i386-emulated.sh /usr/lib/wine/wine CV01.exe": WINDOWS,
    'export WINEPREFIX="$HOME/.wine-corvane"': WINDOWS,
    "cd build-windows/i686/bin && /usr/lib/wine/wine CV01.exe": WINDOWS,
    # docs/engine.md
    "CORVANE_DIALOG_ANSWER=no build-demo/demo/CV01 --press 1 > /dev/null": "one and a half hours or more; "
                                                                          "the demo tests run CV01 --press",
    "python3 examples/drop_boxes.py > /dev/null": Run(),
    "CORVANE_TRACE_FILE=trace.txt ./hello > /dev/null": Run(),
    # docs/performance.md
    "scripts/run-benchmarks.sh": BENCH,
    "scripts/run-benchmarks.sh --quick": BENCH,
    "scripts/run-benchmarks.sh --only physics,drawing": BENCH,
    "build-bench/bench/corvane_bench --profile-drawing boxes 2000 60 engine": BENCH,
    "build-bench/bench/corvane_bench --profile-physics 100 55 engine": BENCH,
    "perf record -g build-bench/bench/corvane_bench --profile-drawing boxes 2000 60 engine": BENCH,
    "valgrind --tool=callgrind --separate-threads=yes build-bench/bench/corvane_bench --profile-drawing boxes "
    "2000 7 engine": BENCH,
}


class Command:
    def __init__(self, page, text):
        self.page, self.text = page, text
        self.shown = None  # (stream, text) of a "prints ..." block after it


class Program:
    def __init__(self, page, language, name, text):
        self.page, self.language, self.name, self.text = page, language, name, text


def paragraphs_before(lines, index):
    """The text of the paragraph that ends just above line `index`."""
    end = index
    while end > 0 and lines[end - 1].strip() == "":
        end -= 1
    start = end
    while start > 0 and lines[start - 1].strip() != "" and not lines[start - 1].startswith("    "):
        start -= 1
    return " ".join(lines[start:end])


def paragraph_after(lines, index):
    start = index
    while start < len(lines) and lines[start].strip() == "":
        start += 1
    end = start
    while end < len(lines) and lines[end].strip() != "":
        end += 1
    return " ".join(lines[start:end])


SAVED_AS = re.compile(r"[Ss]aved as `([\w.-]+)`")
PRINTS = re.compile(r"\bprints, on standard (error|output)\b.*:$")


def read_page(page):
    """The commands and the programs of one page, in its order."""
    with open(os.path.join(SOURCE, page)) as file:
        lines = file.read().splitlines()
    items, i = [], 0
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"^```(\w+)$", line)
        if fence:
            end = lines.index("```", i + 1)
            before, after = paragraphs_before(lines, i), paragraph_after(lines, end + 1)
            named = SAVED_AS.findall(before)[-1:] or SAVED_AS.findall(after)[:1]
            items.append(Program(page, fence.group(1), named[0] if named else None,
                                 "\n".join(lines[i + 1:end]) + "\n"))
            i = end + 1
            continue
        if line.startswith("    ") and (i == 0 or lines[i - 1].strip() == ""):
            end = i
            while end < len(lines) and (lines[end].startswith("    ") or lines[end].strip() == ""):
                end += 1
            while lines[end - 1].strip() == "":
                end -= 1
            block = [text[4:] for text in lines[i:end]]
            shown = PRINTS.search(paragraphs_before(lines, i).strip())
            if block[0].startswith("|"):
                pass  # a table's row
            elif shown:
                commands = [item for item in items if isinstance(item, Command)]
                commands[-1].shown = (shown.group(1), "\n".join(block) + "\n")
            elif block[0].startswith("$ "):
                # A transcript: the commands are the lines after "$ ".
                items += [Command(page, text[2:].strip()) for text in block if text.startswith("$ ")]
            else:
                joined = "\n".join(block).replace("\\\n", " ")
                for text in joined.splitlines():
                    text = re.sub(r"\s+#\s.*$", "", text).strip()
                    text = re.sub(r"\s+", " ", text) if "valgrind" in text else text
                    if text and not text.startswith("#") and not text.startswith("rem "):
                        items.append(Command(page, text))
            i = end
            continue
        i += 1
    return items


def pages_in_reading_order():
    """README.md, then every page of docs/ it links, in the order of its
    first link; then any page those link that the README does not."""
    pages, i = ["README.md"], 0
    while i < len(pages):
        with open(os.path.join(SOURCE, pages[i])) as file:
            text = file.read()
        folder = os.path.dirname(pages[i])
        for link in re.findall(r"\]\(([\w./-]+\.md)(?:#[\w-]*)?\)", text):
            page = os.path.normpath(os.path.join(folder, link))
            if page not in pages and os.path.isfile(os.path.join(SOURCE, page)):
                pages.append(page)
        i += 1
    return pages


def reader_environment(home, cache):
    """A newcomer's environment: none of the project's variables, no
    display, a home of its own; the shared caches of ODE and ccache kept."""
    dropped = ("DISPLAY", "WAYLAND_DISPLAY", "LD_LIBRARY_PATH", "PKG_CONFIG_PATH", "CMAKE_PREFIX_PATH",
               "PYTHONPATH", "PYTHONDONTWRITEBYTECODE", "XDG_CACHE_HOME")
    env = {k: v for k, v in os.environ.items() if k not in dropped and not k.startswith(("CORVANE_", "CV01_"))}
    env["HOME"] = home
    env["CORVANE_CACHE_DIR"] = cache
    real_home = os.path.expanduser("~")
    env.setdefault("CCACHE_DIR", os.environ.get("CCACHE_DIR") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.join(real_home, ".cache"), "ccache"))
    return env


def shared_ode_cache():
    return os.environ.get("CORVANE_CACHE_DIR") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache"), "corvane-engine")


class ReadmeCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pages = pages_in_reading_order()
        cls.items = [item for page in cls.pages for item in read_page(page)]
        cls.commands = [item for item in cls.items if isinstance(item, Command)]

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="corvane-readme-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def test_pages_are_read_from_the_readme_on(self):
        for page in ("docs/building.md", "docs/python.md", "docs/csharp.md", "docs/windows.md",
                     "docs/functions.md", "docs/engine.md", "docs/surprises.md", "docs/performance.md",
                     "docs/times.md"):
            self.assertIn(page, self.pages, "a page the README should lead to")

    def test_every_command_is_run_or_accounted_for(self):
        found = {command.text for command in self.commands}
        for command in self.commands:
            with self.subTest(page=command.page, command=command.text):
                self.assertTrue(command.text in COMMANDS, "a command of the pages that no test runs or accounts for")
        for command in COMMANDS:
            with self.subTest(listed=command):
                self.assertTrue(command in found, "listed here but no longer on any page")

    def test_commands_work_in_the_order_written(self):
        tree = os.path.join(self.work, "tree")
        ignored = shutil.ignore_patterns(".git", "build*", "__pycache__", "*.egg-info")
        shutil.copytree(SOURCE, tree, ignore=ignored, symlinks=True)
        home = os.path.join(self.work, "home")
        os.mkdir(home)
        env = reader_environment(home, shared_ode_cache())
        # `sudo` is the shell's own when this runs as root; as another user the
        # commands that need it are not run (see COMMANDS).
        shims = os.path.join(self.work, "shims")
        os.mkdir(shims)
        if os.geteuid() == 0:
            with open(os.path.join(shims, "sudo"), "w") as shim:
                shim.write('#!/bin/sh\nexec "$@"\n')
            os.chmod(os.path.join(shims, "sudo"), 0o755)
        env["PATH"] = shims + os.pathsep + env["PATH"]
        state = os.path.join(self.work, "exported")
        with open(state, "w"):
            pass
        # Runs one command as bash runs a line the reader types: in the top
        # folder, with what earlier commands exported.
        runner = ('source "$STATE"; cd "$TREE" || exit 99; eval "$COMMAND"; status=$?; '
                  'export -p | grep -v -E "^declare -x (OLDPWD|PWD|SHLVL|STATE|TREE|COMMAND)=" > "$STATE"; '
                  'exit $status')
        ran = []
        for item in self.items:
            if isinstance(item, Program):
                if item.name:
                    with open(os.path.join(tree, item.name), "w") as file:
                        file.write(item.text)
                continue
            how = COMMANDS.get(item.text)
            if not isinstance(how, Run):
                continue
            if item.text.startswith("sudo ") and os.geteuid() != 0:
                continue
            done = subprocess.run(["bash", "-c", runner], env=dict(env, STATE=state, TREE=tree, COMMAND=item.text),
                                  capture_output=True, text=True, timeout=900)
            ran.append(item.text)
            where = f"{item.page}: `{item.text}`"
            self.assertEqual(done.returncode, how.status,
                             f"{where} exited with {done.returncode}\nstdout: {done.stdout[-3000:]}\n"
                             f"stderr: {done.stderr[-3000:]}")
            if how.last_line:
                self.assertTrue(done.stderr.splitlines() and done.stderr.splitlines()[-1].startswith(how.last_line),
                                f"{where}: its standard error ends with {done.stderr[-500:]!r}")
            if item.shown:
                stream, text = item.shown
                self.assertEqual(done.stderr if stream == "error" else done.stdout, text,
                                 f"{where} does not print what {item.page} shows")
        self.assertIn("./hello > /dev/null", ran)
        # What the commands left: the frames the quick starts saved, the
        # example built against the build folder, the package.
        for path in ("hello", "frame.png", "build-example/drop_boxes", f"build-demo/corvane-engine_{VERSION}_amd64.deb"):
            with self.subTest(left=path):
                self.assertTrue(os.path.exists(os.path.join(tree, path)), path)
        with open(os.path.join(tree, "frame.png"), "rb") as png:
            self.assertEqual(png.read(8), b"\x89PNG\r\n\x1a\n")
        # The trace of the run with CORVANE_TRACE_FILE went to its file.
        with open(os.path.join(tree, "trace.txt")) as trace:
            self.assertIn("CreateObject Type0x0.100000y0.100000z10.250000", trace.read())
        # The uninstall took back what the install into the home put there.
        self.assertFalse(os.path.exists(os.path.join(home, ".local", "lib", "libCorvaneEngine.so." + VERSION)))

    def test_every_csharp_block_compiles_with_mcs(self):
        mcs = shutil.which("mcs")
        self.assertIsNotNone(mcs, "mcs missing (Debian's mono-mcs: scripts/install-deps.sh installs it)")
        blocks = [item for item in self.items if isinstance(item, Program) and item.language == "csharp"]
        self.assertTrue(blocks, "no C# block on the pages")
        binding = os.path.join(SOURCE, "bindings", "csharp", "CorvaneEngine.cs")
        for number, block in enumerate(blocks):
            with self.subTest(page=block.page, block=number):
                source = os.path.join(self.work, f"block{number}.cs")
                with open(source, "w") as file:
                    file.write(block.text)
                done = subprocess.run([mcs, f"-out:{source[:-3]}.exe", source, binding], capture_output=True,
                                      text=True, timeout=300)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr + textwrap.indent(block.text, "  "))


if __name__ == "__main__":
    unittest.main(verbosity=2)
