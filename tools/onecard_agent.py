#!/usr/bin/env python3
"""Stand-in for the campus one-card agent, for tests and the demo.

Listens on 127.0.0.1 and takes one payment per line: cert_id, card barcode, amount, account mode,
payment time and remark, tab-separated UTF-8. Answers "0" (paid) or a code, a tab and an error text.

  python3 tools/onecard_agent.py --port 0 [--data answers.json] [--log payments.jsonl]
  python3 tools/onecard_agent.py --port 0 --backlog-full

--backlog-full stands in for an agent that is there but hangs: the port listens with its queue of
connections full and never accepts, so a new connection gets no answer at all (as from an address
that drops everything), not a refusal.

The first line printed is "PORT <n>" once the agent listens (--port 0 picks a free port).
--data is a JSON object {"<cert_id>": answer}; an answer is
  "0" or {"code": n, "text": "..."}   accept, or refuse with that code and text ("卡余额不足" ...)
  {"delay": seconds, ...}             answer after that many seconds
  {"raw": "..."}                      answer exactly that line (garbage: "", "abc\\tx")
  {"close": true}                     close without answering
  {"partial": "12"}                   send part of a line, then close
A cert_id without an entry is paid.
--log appends one JSON line per payment: {"cert_id", "barcode", "amount", "mode", "time", "remark"}.
The agent stops on SIGTERM or SIGINT.
"""
import argparse
import json
import signal
import socket
import socketserver
import sys
import threading
import time


def make_handler(data, log_path):
    lock = threading.Lock()

    class Handler(socketserver.StreamRequestHandler):
        def handle(self):
            raw = self.rfile.readline()
            if not raw:
                return
            fields = raw.decode("utf-8", "replace").rstrip("\r\n").split("\t")
            fields += [""] * (6 - len(fields))
            if log_path:
                keys = ["cert_id", "barcode", "amount", "mode", "time", "remark"]
                with lock, open(log_path, "a", encoding="utf-8") as f:
                    f.write(json.dumps(dict(zip(keys, fields[:6])), ensure_ascii=False) + "\n")
            answer = data.get(fields[0], "0")
            if isinstance(answer, str):
                answer = {"raw": answer}
            if answer.get("delay"):
                time.sleep(float(answer["delay"]))
            if answer.get("close"):
                return
            if "partial" in answer:
                self.wfile.write(answer["partial"].encode("utf-8"))
                return
            if "raw" in answer:
                line = answer["raw"]
            else:
                line = "%s\t%s" % (answer.get("code", 0), answer.get("text", ""))
            try:
                self.wfile.write((line + "\n").encode("utf-8"))
            except (BrokenPipeError, ConnectionResetError):
                pass

    return Handler


def hang(port):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(0)
    port = listener.getsockname()[1]
    # connections of its own fill the queue; a further SYN is dropped and never answered
    fillers = []
    for _ in range(2):
        c = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        c.setblocking(False)
        c.connect_ex(("127.0.0.1", port))
        fillers.append(c)
    time.sleep(0.2)
    stopped = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stopped.set())
    signal.signal(signal.SIGINT, lambda *_: stopped.set())
    print("PORT %d" % port, flush=True)
    while not stopped.wait(0.5):
        pass
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--data")
    ap.add_argument("--log")
    ap.add_argument("--backlog-full", action="store_true")
    args = ap.parse_args()
    if args.backlog_full:
        return hang(args.port)
    data = {}
    if args.data:
        with open(args.data, encoding="utf-8") as f:
            data = json.load(f)
    socketserver.ThreadingTCPServer.allow_reuse_address = True
    server = socketserver.ThreadingTCPServer(("127.0.0.1", args.port), make_handler(data, args.log))
    server.daemon_threads = True

    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
