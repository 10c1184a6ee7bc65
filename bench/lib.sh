# Shared by bench/run and bench/loadtest: the build of zovi_bench and the large library.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
BENCH_BUILD=${ZOVI_BENCH_BUILD:-$ROOT/build-bench}

# Builds zovi_bench in its own build folder; ZOVI_BENCH_BUILT=1 takes the one in $BENCH_BUILD as it is,
# for a build folder that is built by other means (one shared with other builds).
bench_build() {
  if [ "${ZOVI_BENCH_BUILT:-0}" = 1 ]; then
    [ -x "$BENCH_BUILD/bench/zovi_bench" ] || { log "no $BENCH_BUILD/bench/zovi_bench"; exit 1; }
    log "taking $BENCH_BUILD/bench/zovi_bench as built"
    return
  fi
  log "building zovi_bench in $BENCH_BUILD"
  cmake -S "$ROOT" -B "$BENCH_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${ZOVI_BUILD_TYPE:-RelWithDebInfo} >/dev/null
  cmake --build "$BENCH_BUILD" --target zovi_bench -j "$(nproc)"
}

# (Re)builds zovi_large when it is missing or was made from other server files or another generator
# than the ones in db/ now; the database's comment records what it was made from.
ensure_large() {
  local made want
  want="zovi-data $(cat "$ROOT"/db/schema/*.sql "$ROOT"/db/procedures/*.sql "$ROOT"/db/messages.sql "$ROOT"/db/codes.sql \
    "$ROOT"/db/params.sql "$ROOT"/db/demo/*.py | md5sum | cut -c1-32)"
  made=$(psql -U postgres -d postgres -qAt -c \
    "select coalesce(shobj_description(oid, 'pg_database'), '-') from pg_database where datname = 'zovi_large'")
  if [ "$made" != "$want" ]; then
    if [ -z "$made" ]; then log "zovi_large does not exist"; else log "zovi_large was made from other files of db/"; fi
    load_database zovi_large --seed 1 --scale large
    psql -U postgres -d postgres -q -c "comment on database zovi_large is '$want'"
  fi
}

# Starts the cluster with every inherited descriptor above 2 closed: run under flock(1), as timing runs
# are (/tmp/bench.lock keeps them apart), a server started here kept the lock's descriptor and held the
# lock as long as it ran.
pg_start_unlocked() {
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done 2>/dev/null
    pg_start
  )
}

# Stops the cluster at the end only when this script started it.
stop_if_started() {
  pg_paths
  if as_pg "$PGBIN/pg_ctl" -D "$PGDATA" status >/dev/null 2>&1; then
    return
  fi
  trap pg_stop EXIT
}

# The server keeps the large library in its own buffers, as a library's database server keeps its
# working set. With the cluster's 256 MB most of the desk's random readers and copies came from the
# operating system's cache, while the replay, repeating a few recorded scripts, ran on buffered pages:
# the difference was counted as the client's overhead.
ensure_buffers() {
  local want=2GB
  if [ "$(psql -U postgres -d postgres -qAt -c 'show shared_buffers')" != "$want" ]; then
    log "giving the server $want of buffers"
    psql -U postgres -d postgres -q -c "alter system set shared_buffers = '$want'"
    pg_stop
    pg_start_unlocked
  fi
  log "reading zovi_large into the server's buffers"
  psql -U postgres -d zovi_large -qAt -c "create extension if not exists pg_prewarm" -c \
    "select sum(pg_prewarm(c.oid)) || ' pages' from pg_class c join pg_namespace n on n.oid = c.relnamespace
     where n.nspname = 'public' and c.relkind in ('r', 'i', 't', 'm')"
}

# The desk and the database server are separate machines in a library; here they share one, and the
# kernel places a client process and the server process answering it as it sees fit. pgbench, which
# sleeps on its socket as soon as a request is out, and the desk, with work of its own around each
# request, were placed differently: unpinned, the paced replay of a reader loading took 0.9 ms where
# pinned it took 1.4, while the desk's own time did not change, and the difference counted as the
# desk's overhead. So the desk and its replay (pgbench, started by zovi_bench) run on processors 0-1 and
# the server on the others. ZOVI_BENCH_SHARED_CPUS=1 leaves them unpinned.
# Sets BENCH_CLIENT, the command prefix of the client; restore_processors undoes the server's part.
separate_processors() {
  local n
  n=$(nproc)
  BENCH_CLIENT=()
  if [ "${ZOVI_BENCH_SHARED_CPUS:-0}" = 1 ] || [ "$n" -lt 4 ] || ! command -v taskset >/dev/null; then
    log "desk, replay and server share the processors"
    return
  fi
  server_processors "2-$((n - 1))"
  BENCH_CLIENT=(taskset -c 0,1)
  log "desk and replay on processors 0-1, the server on 2-$((n - 1))"
}

restore_processors() { server_processors "0-$(($(nproc) - 1))"; }

# Puts the postmaster and its processes on the given processors; backends started later inherit them.
server_processors() {
  local pm
  [ -f "$PGDATA/postmaster.pid" ] || return 0
  pm=$(head -1 "$PGDATA/postmaster.pid")
  for p in "$pm" $(pgrep -P "$pm"); do taskset -a -p -c "$1" "$p" >/dev/null 2>&1; done
  return 0
}
