#!/usr/bin/env python3
"""Runs each installed program once, end to end, in a pseudo-terminal.

The programs are taken from PATH (the installed package). What they show is
read from the raw terminal output with escape sequences and blanks dropped,
since the screen encoder skips cells that already hold the right character.
stackdemo runs under an Xvfb of its own and is ended with a key via xdotool.
Every wait is bounded; a program still running at the end is killed.
"""

import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

WAIT = 20.0  # seconds for any one thing to show up

ESCAPES = re.compile(rb"\x1b(\[[0-9;?<>=!]*[ -/]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|[()][0-9A-Za-z]|[@-Z\\-_])")


def squeeze(text):
    """Raw terminal bytes as text without escape sequences and blanks."""
    plain = ESCAPES.sub(b"", text).decode("utf-8", "replace")
    return re.sub(r"\s+", "", plain)


class Program:
    """One program on its own pseudo-terminal of 80x25."""

    def __init__(self, argv, cwd, env=None):
        self.argv = argv
        self.output = b""
        self.status = None
        environment = dict(os.environ, TERM="xterm", **(env or {}))
        self.pid, self.fd = pty.fork()
        if self.pid == 0:  # the child: the pty is its controlling terminal
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.chdir(cwd)
                os.execvpe(argv[0], argv, environment)
            finally:
                os._exit(127)

    def pump(self, seconds):
        """Reads what the program writes for up to `seconds`."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                return
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:  # the program has ended and closed the terminal
                chunk = b""
            if not chunk:
                self.poll()
                if self.status is not None:
                    return
                time.sleep(0.01)
                continue
            self.output += chunk

    def shown(self):
        return squeeze(self.output)

    def expect(self, text, after="", seconds=WAIT):
        """Waits until `text` (blanks ignored) has been shown, after the last
        `after` when one is given."""
        wanted = re.sub(r"\s+", "", text)
        marker = re.sub(r"\s+", "", after)

        def seen():
            shown = self.shown()
            if marker:
                shown = shown.rsplit(marker, 1)[-1] if marker in shown else ""
            return wanted in shown

        end = time.monotonic() + seconds
        while not seen():
            if time.monotonic() > end or self.poll() is not None:
                self.pump(0.2)
                if seen():
                    return
                fail(f"{self.argv[0]}: {text!r} not shown" + (f" after {after!r}" if after else ""), self)
            self.pump(0.1)

    def send(self, data):
        os.write(self.fd, data)

    def poll(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status

    def wait_exit(self, seconds=WAIT):
        end = time.monotonic() + seconds
        while self.poll() is None:
            if time.monotonic() > end:
                fail(f"{self.argv[0]}: still running after {seconds:.0f} s", self)
            self.pump(0.1)
        self.pump(0.2)
        return self.status

    def kill(self):
        if self.poll() is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = -signal.SIGKILL
        os.close(self.fd)


running = []


def fail(message, program=None):
    print(f"FAIL: {message}", file=sys.stderr)
    if program is not None:
        print(f"  shown so far: {program.shown()[-600:]}", file=sys.stderr)
    raise SystemExit(1)


def start(argv, cwd, env=None):
    program = Program(argv, cwd, env)
    running.append(program)
    return program


def check_exit(program, wanted):
    status = program.wait_exit()
    if status != wanted:
        fail(f"{program.argv[0]}: exit status {status}, wanted {wanted}", program)


def check_file(path, lines):
    if not os.path.exists(path):
        fail(f"{os.path.basename(path)} was not written")
    with open(path, "rb") as f:
        got = f.read().split(b"\r\n")
    if len(got) != len(lines) or not got[0].startswith(lines[0]) or got[1:] != lines[1:]:
        fail(f"{os.path.basename(path)} holds {got!r}, wanted {lines!r}")


# Each calculator: its prompts with the answers typed, its operation text and result.
CALCULATORS = [
    ("talumo", [("Podaj podstawe potegi  :", b"2\r"), ("Podaj wykladnik potegi :", b"10\r")],
     "2^10", "1024"),
    ("kevrid", [("Podaj argument :", b"10\r")], "10!", "3628800"),
]


def calculators(work):
    for name, answers, operation, result in CALCULATORS:
        result_file = name.upper() + ".TXT"
        program = start([name], work)
        for prompt, answer in answers:
            program.expect(prompt)
            program.send(answer)
        # The listing is shown when the program waits for the key that ends it.
        program.expect(result, after=f"[ {result_file} ]")
        program.send(b" ")
        program.expect(f"Wynik w pliku {result_file}.")
        check_exit(program, 0)
        check_file(os.path.join(work, result_file),
                   [f"{name.upper()} v1.1 - ".encode(), f"Dzialanie           : {operation}".encode(),
                    f"Ilosc cyfr w wyniku : {len(result)}".encode(), b"Wynik               :",
                    result.encode()])
        print(f"ok: {name} {operation} wrote {result_file} in the directory it was started from")


def vortell(work):
    program = start(["vortell"], work)
    program.expect("Podaj haslo:")
    program.send(b"\x1b")
    program.expect("Program przerwany!")
    check_exit(program, 0)
    leftovers = sorted(set(os.listdir(work)) - {"TALUMO.TXT", "KEVRID.TXT"})
    if leftovers:
        fail(f"vortell left files behind: {leftovers}")
    print("ok: vortell abandoned with Esc")


def manuals():
    excluded = subprocess.run(["sh", "-c", "cat /etc/dpkg/dpkg.cfg.d/* 2>/dev/null"],
                              capture_output=True, text=True).stdout
    if re.search(r"^path-exclude=?\s*/usr/share/man", excluded, re.M):
        print("skipped: dpkg on this machine is set to leave out /usr/share/man")
        return
    for name in ["talumo", "kevrid", "vortell", "stackdemo"]:
        found = subprocess.run(["man", "-w", name], capture_output=True, text=True, timeout=WAIT)
        if found.returncode != 0 or "/man6/" not in found.stdout:
            fail(f"man -w {name}: {found.stdout.strip()} {found.stderr.strip()}")
        shown = subprocess.run(["man", name], capture_output=True, text=True, timeout=WAIT,
                               env=dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80"))
        if shown.returncode != 0 or "EXIT STATUS" not in shown.stdout:
            fail(f"man {name} shows no page: {shown.stderr.strip()}")
    print("ok: man finds and shows the four pages in section 6")


def start_xvfb():
    """A private X server; returns (process, display name)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    end = time.monotonic() + WAIT
    while not number.endswith(b"\n") and time.monotonic() < end:
        ready, _, _ = select.select([read_end], [], [], 0.5)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        server.wait()
        fail("Xvfb did not start")
    return server, ":" + number.decode().strip()


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=WAIT,
                          env=dict(os.environ, DISPLAY=display))


def stackdemo(work):
    server, display = start_xvfb()
    try:
        env = {"DISPLAY": display, "SDL_VIDEODRIVER": "x11", "WAYLAND_DISPLAY": ""}
        program = start(["stackdemo"], work, env)
        window = ""
        end = time.monotonic() + WAIT
        while not window:
            if program.poll() is not None or time.monotonic() > end:
                program.pump(0.2)
                fail("stackdemo opened no window", program)
            found = xdotool(display, "search", "--pid", str(program.pid))
            window = found.stdout.split()[0] if found.stdout.split() else ""
            program.pump(0.2)
        xdotool(display, "mousemove", "--window", window, "320", "240")
        # A key while the squares still appear only stops the building; keep
        # pressing until the demonstration has ended and the report is shown.
        end = time.monotonic() + WAIT
        while "Memoryreport:" not in program.shown():
            if program.poll() is not None or time.monotonic() > end:
                program.pump(0.2)
                break
            xdotool(display, "windowfocus", window)
            xdotool(display, "key", "space")
            program.pump(0.5)
        program.expect("Memory report:")
        check_exit(program, 0)
        report = re.search(r"Memoryreport:Before:(-?\d+)During:(-?\d+)After:(-?\d+)", program.shown())
        if not report:
            fail("stackdemo's report is incomplete", program)
        before, during, after = (int(v) for v in report.groups())
        if not (before == after and during < before):
            fail(f"stackdemo reported Before {before}, During {during}, After {after}")
        if set(os.listdir(work)) - {"TALUMO.TXT", "KEVRID.TXT"}:
            fail(f"stackdemo left files in its directory: {os.listdir(work)}")
        print(f"ok: stackdemo ran in a window from another directory; report {before}/{during}/{after}")
    finally:
        server.terminate()
        try:
            server.wait(5)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


CHECKS = {"calculators": calculators, "vortell": vortell, "manuals": lambda work: manuals(),
          "stackdemo": stackdemo}


def main():
    chosen = sys.argv[1:] or list(CHECKS)  # a subset by name, for trying one out
    for name in chosen:
        if name not in CHECKS:
            fail(f"no check {name!r}; there are {', '.join(CHECKS)}")
    for tool in ["talumo", "kevrid", "vortell", "stackdemo", "man", "Xvfb", "xdotool"]:
        if shutil.which(tool) is None:
            fail(f"{tool} is not on PATH")
    work = tempfile.mkdtemp(prefix="dosprogs-package-")
    try:
        for name in chosen:
            CHECKS[name](work)
    finally:
        for program in running:
            program.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
