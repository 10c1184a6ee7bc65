#!/usr/bin/env python3
"""Stand-in for the compact store's shelving controller, for tests and the demo.

It works through job_queue over psql: requests at "3" (requested), oldest first, are taken one by one
by a conditional update (so a request cancelled meanwhile, "A", or one another controller took is left
alone), moved to "7" (being carried out) and then to "8" (done).

  python3 tools/shelving_controller.py [--dbname zovi] [--once | --interval SECONDS]
        [--max-rows N] [--max-seconds S] [--fault BARCODE] [--hold BARCODE] [--garbage BARCODE]

--fault BARCODE   that copy's requests end at "9" (fault)
--hold BARCODE    that copy's requests stay at "7"
--garbage BARCODE that copy's requests get the unknown state "X"
--once            one pass over what waits, no sleeps (for tests)
--interval S      poll every S seconds (the demo) until --max-rows or --max-seconds is reached
The connection comes from the usual PGHOST, PGPORT and PGUSER variables (or --host/--port/--user).
One line is printed per request handled: "<id> <barcode> <state>". When the database cannot be
reached, a message goes to stderr and the exit status is 2.
"""
import argparse
import subprocess
import sys
import time


class DbError(Exception):
    pass


def psql(args, sql):
    cmd = ["psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-F", "\t"]
    if args.host:
        cmd += ["-h", args.host]
    if args.port:
        cmd += ["-p", str(args.port)]
    if args.user:
        cmd += ["-U", args.user]
    cmd += ["-d", args.dbname, "-c", sql]
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise DbError(str(e))
    if out.returncode != 0:
        raise DbError(out.stderr.strip() or "psql exited with %d" % out.returncode)
    return [line.split("\t") for line in out.stdout.splitlines() if line]


def lit(text):
    return "'" + text.replace("'", "''") + "'"


def take_next(args):
    """Moves the oldest waiting request to "7"; None when nothing waits."""
    rows = psql(args,
                "UPDATE job_queue SET status = '7' WHERE id = ("
                " SELECT id FROM job_queue WHERE status = '3' ORDER BY op_time, id LIMIT 1"
                " FOR UPDATE SKIP LOCKED) AND status = '3' RETURNING id, coalesce(barcode, '')")
    return rows[0] if rows else None


def finish(args, req_id, state):
    # only a request this controller holds at "7" moves on
    psql(args, "UPDATE job_queue SET status = %s WHERE id = %s AND status = '7'" % (lit(state), req_id))


def one_pass(args, budget):
    handled = 0
    while handled < budget:
        got = take_next(args)
        if not got:
            break
        req_id, barcode = got
        if barcode in args.hold:
            state = "7"
        else:
            state = "9" if barcode in args.fault else "X" if barcode in args.garbage else "8"
            finish(args, req_id, state)
        print("%s %s %s" % (req_id, barcode, state), flush=True)
        handled += 1
    return handled


def main():
    p = argparse.ArgumentParser(description="compact-shelving controller stand-in")
    p.add_argument("--dbname", default="zovi")
    p.add_argument("--host")
    p.add_argument("--port")
    p.add_argument("--user")
    p.add_argument("--once", action="store_true")
    p.add_argument("--interval", type=float, default=2.0)
    p.add_argument("--max-rows", type=int, default=1000)
    p.add_argument("--max-seconds", type=float, default=600.0)
    p.add_argument("--fault", action="append", default=[])
    p.add_argument("--hold", action="append", default=[])
    p.add_argument("--garbage", action="append", default=[])
    args = p.parse_args()

    start = time.monotonic()
    done = 0
    try:
        while True:
            done += one_pass(args, args.max_rows - done)
            if args.once or done >= args.max_rows or time.monotonic() - start >= args.max_seconds:
                break
            time.sleep(max(0.1, args.interval))
    except DbError as e:
        print("shelving_controller: cannot work on the database: %s" % e, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
