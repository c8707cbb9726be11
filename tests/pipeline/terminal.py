"""Reading what programs write to a pseudo-terminal, for the tests that run them on one."""
import os
import select
import time


def read_terminal(fd, marker=None, seconds=None):
    """What the terminal fd shows until its other end is closed, or only up to and with marker
    (bytes), or for at most seconds: what it showed by then."""
    out = b""
    end = None if seconds is None else time.monotonic() + seconds
    while marker is None or marker not in out:
        left = None if end is None else end - time.monotonic()
        if left is not None and (left <= 0 or not select.select([fd], [], [], left)[0]):
            break
        try:
            piece = os.read(fd, 65536)
        except OSError:  # EIO on Linux once the other end is closed
            break
        if not piece:
            break
        out += piece
    return out
