#!/usr/bin/env python3
"""Stand-in for the news channels and the help start page, for tests and the demo.

  python3 tools/news_server.py --port 0 [--data answers.json] [--log requests.jsonl]

The first line printed is "PORT <n>" once the server listens on 127.0.0.1 (--port 0 picks a free one).
--data is a JSON object {"<path>": answer, ...} keyed by the request path without its query
("/ch1/CheckLastNews.aspx", "/pages/1.htm", "/index.php"). An answer is the body text, or an object:
  body       the text sent (default "")
  rows       instead of body: a list of news rows, each an object of Table fields (NEWS_ID, SUBJECT,
             CONTENT, LINKURL, NEWS_TYPE, ISSUE_TIME, ISSUE_ORGNAME), sent as a "Table" answer
  encoding   "gbk" (default) or "utf-8": the bytes of the body and the declaration of a rows answer
  status     the HTTP status (default 200)
  delay      seconds to wait before answering (a time-out)
  close      true: close the connection without answering
  nolength   true: send no Content-Length (the body ends with the connection)
  drip       seconds between the bytes of the body (one byte at a time)
  size       instead of body: that many bytes of "x" (a large body)
  redirect   a path answered with a 302 to it (itself for a loop)
"{base}" in a body or a row stands for the server's own address ("http://127.0.0.1:<port>").
A path without an entry gets 404, except "/index.php", which gets a small start page.
--log appends one JSON line per request: {"path": <path>, "query": <query text>}.
The server stops on SIGTERM or SIGINT.
"""
import argparse
import json
import signal
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape

FIELDS = ["NEWS_ID", "SUBJECT", "CONTENT", "LINKURL", "NEWS_TYPE", "ISSUE_TIME", "ISSUE_ORGNAME"]


def table_answer(rows, encoding):
    out = ['<?xml version="1.0" encoding="%s"?>' % ("GB2312" if encoding == "gbk" else "utf-8"), "<NewDataSet>"]
    for row in rows:
        out.append("  <Table>")
        for name in FIELDS:
            if name in row:
                out.append("    <%s>%s</%s>" % (name, escape(str(row[name])), name))
        out.append("  </Table>")
    out.append("</NewDataSet>")
    return "\n".join(out)


def make_handler(data, log_path):
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            if log_path:
                with lock, open(log_path, "a", encoding="utf-8") as f:
                    f.write(json.dumps({"path": url.path, "query": url.query}, ensure_ascii=False) + "\n")
            answer = data.get(url.path)
            if answer is None and url.path == "/index.php":
                answer = "<html><body><h1>帮助</h1><p>澄枢帮助中心</p></body></html>"
            if answer is None:
                answer = {"body": "not found", "status": 404}
            if isinstance(answer, str):
                answer = {"body": answer}
            if answer.get("delay"):
                time.sleep(float(answer["delay"]))
            if answer.get("close"):
                self.close_connection = True
                return
            encoding = answer.get("encoding", "gbk")
            if "redirect" in answer:
                self.send_response(302)
                self.send_header("Location", answer["redirect"])
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            base = "http://127.0.0.1:%d" % self.server.server_address[1]
            if "size" in answer:
                body = b"x" * int(answer["size"])
            elif "rows" in answer:
                body = table_answer(answer["rows"], encoding).replace("{base}", base).encode(encoding)
            else:
                body = answer.get("body", "").replace("{base}", base).encode(encoding)
            try:
                self.send_response(int(answer.get("status", 200)))
                self.send_header("Content-Type", "text/html; charset=%s" % encoding)
                if answer.get("nolength"):
                    self.send_header("Connection", "close")
                    self.close_connection = True
                else:
                    self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if answer.get("drip"):
                    for i in range(len(body)):
                        self.wfile.write(body[i:i + 1])
                        self.wfile.flush()
                        time.sleep(float(answer["drip"]))
                else:
                    self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--data")
    parser.add_argument("--log")
    args = parser.parse_args()
    data = {}
    if args.data:
        with open(args.data, encoding="utf-8") as f:
            data = json.load(f)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(data, args.log))
    server.daemon_threads = True
    signal.signal(signal.SIGTERM, lambda *a: threading.Thread(target=server.shutdown).start())
    signal.signal(signal.SIGINT, lambda *a: threading.Thread(target=server.shutdown).start())
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()
    sys.exit(0)


if __name__ == "__main__":
    main()
