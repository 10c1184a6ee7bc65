#!/usr/bin/env python3
"""Stand-in for the virtual-card decoder: watches the shared-memory mailbox and answers requests.

The mailbox is the POSIX shared-memory object "/" + name (65,535 bytes): a 32-bit little-endian length
in characters, then the text in GBK, ended by a NUL when shorter than twice the length. Holders keep a
shared flock on it; the last one to close removes the name (the desk's own rule).

A request is "CS800" + card text. Answers, by --mode:
  normal   "CS801" + card barcode for a known card text (--card TEXT=BARCODE), else "CS804" + reason
  slow     as normal, after --delay-ms
  silent   never answers
  end      answers --end-code ("CS000" or "CS001")
  fail     always "CS804" + --reason
Prints "ready" once the mailbox is open; ends on SIGTERM or after --answers answers.
"""
import argparse
import fcntl
import mmap
import os
import signal
import struct
import sys
import time

AREA = 0xFFFF


class Mailbox:
    def __init__(self, name):
        self.path = b"/dev/shm/" + name.encode("gbk")
        for _ in range(100):
            fd = os.open(self.path, os.O_RDWR | os.O_CREAT, 0o600)
            fcntl.flock(fd, fcntl.LOCK_SH)
            if os.fstat(fd).st_nlink == 0:   # removed by its last holder meanwhile
                os.close(fd)
                continue
            if os.fstat(fd).st_size < AREA:
                os.ftruncate(fd, AREA)
            self.fd = fd
            self.map = mmap.mmap(fd, AREA)
            return
        raise OSError("cannot open mailbox " + name)

    def read(self):
        length = struct.unpack_from("<i", self.map, 0)[0]
        if length <= 0:
            return ""
        raw = self.map[4:4 + min(length * 2, AREA - 4)]
        nul = raw.find(b"\0")
        if nul >= 0:
            raw = raw[:nul]
        return raw.decode("gbk", errors="replace")

    def write(self, text):
        data = text.encode("gbk")
        # The bytes go first: a desk reading meanwhile stops at the NUL of the new text.
        self.map[4:4 + len(data)] = data
        if len(data) < len(text) * 2:
            self.map[4 + len(data)] = 0
        struct.pack_into("<i", self.map, 0, len(text))

    def close(self):
        self.map.close()
        try:
            fcntl.flock(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            if os.fstat(self.fd).st_nlink > 0:
                os.unlink(self.path)
        except OSError:
            pass
        os.close(self.fd)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--name", default="RedrCardFine")
    ap.add_argument("--mode", default="normal", choices=["normal", "slow", "silent", "end", "fail"])
    ap.add_argument("--card", action="append", default=[], help="TEXT=BARCODE")
    ap.add_argument("--delay-ms", type=int, default=500)
    ap.add_argument("--end-code", default="CS000")
    ap.add_argument("--reason", default="无效的虚拟卡")
    ap.add_argument("--answers", type=int, default=0, help="end after this many answers (0: never)")
    args = ap.parse_args()
    cards = dict(c.split("=", 1) for c in args.card)

    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    box = Mailbox(args.name)
    print("ready", flush=True)
    answered = 0
    seen = None
    try:
        while not stop:
            text = box.read()
            if text.startswith("CS800") and text != seen:
                seen = text
                payload = text[5:]
                if args.mode == "silent":
                    pass
                else:
                    if args.mode == "slow":
                        time.sleep(args.delay_ms / 1000.0)
                    if args.mode == "end":
                        answer = args.end_code
                    elif args.mode == "fail":
                        answer = "CS804" + args.reason
                    elif payload in cards:
                        answer = "CS801" + cards[payload]
                    else:
                        answer = "CS804" + args.reason
                    box.write(answer)
                    answered += 1
                    if args.answers and answered >= args.answers:
                        break
            elif not text.startswith("CS800"):
                seen = None
            time.sleep(0.005)
    finally:
        box.close()


if __name__ == "__main__":
    sys.exit(main())
