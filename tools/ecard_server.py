#!/usr/bin/env python3
"""Stand-in for the campus e-card services, for tests and the demo.

Two services on 127.0.0.1:
  auth-code service   GET /auth?auth_code=<code>   answers '{"code":"0","card_number":"<cert id>"}'
                                                   or another code (10001, 10002, 10003, ...)
  decoding service    GET /decode/<code>           answers the certificate number or card barcode
                                                   as plain text, or "-1"
So QR_ADDR is "http://127.0.0.1:<port>/auth" for QR_TYPE "1" and "http://127.0.0.1:<port>/decode/"
for "3" and "4".

  python3 tools/ecard_server.py --port 0 [--data answers.json] [--log requests.jsonl]

The first line printed is "PORT <n>" once the server listens (--port 0 picks a free port).
--data is a JSON object {"auth": {"<code>": answer}, "decode": {"<code>": answer}}; an answer is the
body text, or {"body": text, "delay": seconds, "status": http status}. A code without an entry gets
'{"code":"10003","card_number":""}' (auth) or "-1" (decode). A delay longer than the client's time-out
tests the time-out; any body tests malformed answers. Bodies are sent in GBK.
--log appends one JSON line per request: {"path": <raw path>, "code": <decoded code>}.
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


def make_handler(data, log_path):
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            if url.path == "/auth":
                query = urllib.parse.parse_qs(url.query, encoding="gbk", keep_blank_values=True)
                code = query.get("auth_code", [""])[0]
                answer = data.get("auth", {}).get(code, '{"code":"10003","card_number":""}')
            elif url.path.startswith("/decode/"):
                code = urllib.parse.unquote(url.path[len("/decode/"):], encoding="gbk")
                answer = data.get("decode", {}).get(code, "-1")
            else:
                code, answer = "", {"body": "not found", "status": 404}
            if log_path:
                with lock, open(log_path, "a", encoding="utf-8") as f:
                    f.write(json.dumps({"path": self.path, "code": code}, ensure_ascii=False) + "\n")
            if isinstance(answer, str):
                answer = {"body": answer}
            if answer.get("delay"):
                time.sleep(float(answer["delay"]))
            body = answer.get("body", "").encode("gbk")
            try:
                self.send_response(int(answer.get("status", 200)))
                self.send_header("Content-Type", "text/plain; charset=gbk")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass

    return Handler


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--data")
    ap.add_argument("--log")
    args = ap.parse_args()
    data = {}
    if args.data:
        with open(args.data, encoding="utf-8") as f:
            data = json.load(f)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(data, args.log))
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
