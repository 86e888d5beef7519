#!/usr/bin/env python3
"""Captures what programs write to an 80 x 24 terminal, for bench_terminal_screen.

Each program runs under a pseudo-terminal (TERM=xterm, 80 columns, 24 rows);
keys are typed at it where it waits for them, and every byte it writes is
saved to bench/captures/<name>.bin. Run once; the captures are committed, so
the benchmark's input stays the same from run to run.
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "captures")
ROOT = os.path.dirname(HERE)
SOURCE = os.path.join(ROOT, "src", "comms", "terminal_screen.cpp")
OTHER = os.path.join(ROOT, "src", "comms", "terminal_session.cpp")

TPUT_SCRIPT = r"""
tput clear
for i in $(seq 1 400); do
  tput cup $((i % 24)) $((i * 3 % 70)); tput setaf $((i % 8)); printf 'Zone %d' $i
  tput bold; printf ' EVAC'; tput sgr0; tput el
  tput cup 23 0; tput rev; printf 'status %d' $i; tput sgr0; tput ed
done
tput clear
"""

# name, command, keys typed after a pause (each entry: seconds to wait, bytes)
SESSIONS = [
    ("ls", ["ls", "-l", "--color=always", "/usr/bin", "/usr/lib"], []),
    ("grep", ["grep", "-n", "--color=always", "-E", "int|const|return", SOURCE, OTHER], []),
    ("diff", ["diff", "-u", "--color=always", SOURCE, OTHER], []),
    ("man", ["man", "bash"], [(1.0, b" ")] * 40 + [(0.3, b"q")]),
    ("top", ["top", "-d", "0.3", "-n", "12"], []),
    ("vim", ["vim", "-n", "-u", "NONE", "-c", "syntax on", SOURCE],
     [(1.0, b"\x06")] + [(0.15, b"\x06")] * 40 + [(0.3, b":q!\r")]),
    ("tput", ["sh", "-c", TPUT_SCRIPT], []),
]


def capture(command, keys):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.environ["LANG"] = "C.UTF-8"
        os.environ["MANPAGER"] = "less"
        os.environ["PAGER"] = "less"
        os.environ["MANWIDTH"] = "80"
        os.execvp(command[0], command)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    out = bytearray()
    pending = list(keys)
    due = time.monotonic() + (pending[0][0] if pending else 0)
    while True:
        wait = max(0.0, due - time.monotonic()) if pending else 5.0
        ready, _, _ = select.select([fd], [], [], wait)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        elif pending:
            os.write(fd, pending.pop(0)[1])
            if pending:
                due = time.monotonic() + pending[0][0]
        else:
            break
    os.close(fd)
    os.waitpid(pid, 0)
    return bytes(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    only = set(sys.argv[1:])
    for name, command, keys in SESSIONS:
        if only and name not in only:
            continue
        data = capture(command, keys)
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
