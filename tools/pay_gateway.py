#!/usr/bin/env python3
"""Stand-in for a QR payment gateway, for tests and the demo.

  python3 tools/pay_gateway.py --port 0 [--data answers.json] [--log requests.jsonl]

Takes POST requests on any path, with a form body decoded as UTF-8. A request whose header is not
exactly "Content-Type: application/x-www-form-urlencoded" gets 400. Otherwise the answer is chosen by
the form's authCode from --data, a JSON object {"<authCode>": answer}; an answer is the body text
("1", "OK", "0", "ERROR", "") or an object
  {"body": text, "status": n, "delay": seconds}  that body and status, after a delay
  {"size": n}                                     n bytes of "x"
  {"hex": "ff fe ..."}                            those bytes (not UTF-8)
  {"drop": true}                                  the connection closed without an answer
An authCode without an entry gets "OK".
The first line printed is "PORT <n>". --log appends one JSON line per request: the six fields
(outTradeNo, totalAmount, authCode, body, cert_id, username), "content_type" and "raw" (the body as
sent). The gateway stops on SIGTERM or SIGINT.
"""
import argparse
import json
import signal
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FIELDS = ["outTradeNo", "totalAmount", "authCode", "body", "cert_id", "username"]


def make_handler(data, log_path):
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0") or 0)
            raw = self.rfile.read(length)
            ctype = self.headers.get_all("Content-Type") or []
            form = urllib.parse.parse_qs(raw.decode("ascii", "replace"), keep_blank_values=True,
                                         encoding="utf-8")
            entry = {k: form.get(k, [""])[0] for k in FIELDS}
            entry["content_type"] = ctype
            entry["raw"] = raw.decode("ascii", "replace")
            if log_path:
                with lock, open(log_path, "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry, ensure_ascii=False) + "\n")
            if ctype != ["application/x-www-form-urlencoded"]:
                return self.answer(400, b"bad content type")
            answer = data.get(entry["authCode"], "OK")
            if isinstance(answer, str):
                answer = {"body": answer}
            if answer.get("delay"):
                time.sleep(float(answer["delay"]))
            if answer.get("drop"):
                self.close_connection = True
                return
            if "size" in answer:
                body = b"x" * int(answer["size"])
            elif "hex" in answer:
                body = bytes.fromhex(answer["hex"])
            else:
                body = answer.get("body", "").encode("utf-8")
            self.answer(int(answer.get("status", 200)), body)

        def answer(self, status, body):
            try:
                self.send_response(status)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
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
