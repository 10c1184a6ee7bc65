#!/usr/bin/env python3
"""Stand-in for the provincial universal-card server, for tests and the demo.

Serves the six pages under /general/ on 127.0.0.1. Every request is a GET whose query
"strChr=" holds a GBK message, percent-encoded; fields are separated by chr(31), records by
chr(30), and a message ends with chr(29). Answers are GBK texts in the same format.

  python3 tools/unicard_server.py --port 0 --mode accept [--data replies.json] [--log requests.jsonl]

The first line printed is "PORT <n>" once the server listens (--port 0 picks a free port).

Modes:
  accept   transactions answer status 1; queries answer from --data (certsearch without an entry
           answers status -1, redrsearch a count of 0)
  refuse   transactions answer status 0 with a reason; queries answer status -1
  timeout  no answer: the request is held until the client gives up (at most --hang seconds)
  garbage  an answer that is not a message of the format
  status   an HTTP error status (--status, 500 unless given) with an error page, for every page

--delay SECONDS holds every answer that long first (a slow server that answers).
--refuse TEXT (repeatable) refuses, in accept mode, each transaction whose message contains TEXT.
--data is a JSON object {"<page>": {"<message without its chr(29)>": "<reply>"}}, page being e.g.
"/general/certsearch.php"; a reply is sent as given (add chr(29) yourself, or leave it off to test
a reply without one).
--log appends one JSON line per request: {"page": ..., "message": ..., "query": ...}.

The server stops on SIGTERM or SIGINT.
"""
import argparse
import json
import signal
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FS, RS, END = "\x1f", "\x1e", "\x1d"
PAGES = {
    "/general/certsearch.php",
    "/general/redrsearch.php",
    "/general/lend.php",
    "/general/ret.php",
    "/general/force_lend.php",
    "/general/deal.php",
}
QUERIES = {"/general/certsearch.php", "/general/redrsearch.php"}


def decode_message(query):
    """The strChr value of a query string, percent-decoded and read as GBK."""
    raw = ""
    for part in query.split("&"):
        if part.startswith("strChr="):
            raw = part[len("strChr="):]
            break
    data = urllib.parse.unquote_to_bytes(raw.replace("+", " "))
    return data.decode("gbk", errors="replace")


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, opts):
        super().__init__(address, Handler)
        self.opts = opts
        self.replies = {}
        if opts.data:
            with open(opts.data, encoding="utf-8") as f:
                self.replies = json.load(f)
        self.log_lock = threading.Lock()
        self.stopping = threading.Event()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):  # keep the test output quiet
        pass

    def do_GET(self):
        srv, opts = self.server, self.server.opts
        url = urllib.parse.urlsplit(self.path)
        page = url.path
        message = decode_message(url.query)
        if opts.log:
            with srv.log_lock, open(opts.log, "a", encoding="utf-8") as f:
                f.write(json.dumps({"page": page, "message": message, "query": url.query},
                                   ensure_ascii=False) + "\n")
        if page not in PAGES:
            self.send_error(404)
            return
        if opts.mode == "status":
            self.send_error(opts.status)
            return
        if opts.mode == "timeout":
            srv.stopping.wait(opts.hang)
            self.close_connection = True
            return
        if opts.delay > 0:
            srv.stopping.wait(opts.delay)
        self.answer(self.reply_for(page, message))

    def reply_for(self, page, message):
        opts = self.server.opts
        if opts.mode == "garbage":
            return "<html><body>502 Bad Gateway</body></html>"
        body = message[:-1] if message.endswith(END) else message
        if page in QUERIES:
            if opts.mode == "refuse":
                return "-1" + FS + "服务暂停" + END
            stored = self.server.replies.get(page, {}).get(body)
            if stored is not None:
                return stored
            if page == "/general/certsearch.php":
                return "-1" + FS + "无此通用证" + END
            return "0" + FS + "无记录" + END
        if opts.mode == "refuse":
            return "0" + FS + "中心拒绝" + END
        for text in opts.refuse:
            if text in message:
                return "0" + FS + "拒绝:" + text + END
        return "1" + FS + "成功" + END

    def answer(self, text):
        data = text.encode("gbk", errors="replace")
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=GBK")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", type=int, default=0, help="port on 127.0.0.1; 0 picks a free one")
    ap.add_argument("--mode", choices=["accept", "refuse", "timeout", "garbage", "status"], default="accept")
    ap.add_argument("--data", help="JSON file of query replies")
    ap.add_argument("--log", help="file that gets one JSON line per request")
    ap.add_argument("--refuse", action="append", default=[], help="refuse transactions containing this text")
    ap.add_argument("--delay", type=float, default=0.0, help="seconds every answer is held first")
    ap.add_argument("--status", type=int, default=500, help="the HTTP status of status mode")
    ap.add_argument("--hang", type=float, default=10.0, help="seconds a request is held in timeout mode")
    opts = ap.parse_args()

    srv = Server(("127.0.0.1", opts.port), opts)

    def stop(*_):
        srv.stopping.set()
        threading.Thread(target=srv.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("PORT %d" % srv.server_address[1], flush=True)
    try:
        srv.serve_forever(poll_interval=0.1)
    finally:
        srv.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
