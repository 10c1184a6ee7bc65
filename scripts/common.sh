# Shared by scripts/test, scripts/desk and scripts/db: packages, build, the private database cluster.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ZOVI_BUILD:-$ROOT/build}
PGPORT=${ZOVI_PGPORT:-55432}
PGBIN=/usr/lib/postgresql/15/bin

# Where the cluster lives. As root it runs as postgres, which must be able to reach it; a checkout
# under a private home folder cannot, so the cluster then lives in /tmp, one per checkout.
pg_paths() {
  PGROOT=$BUILD/pg
  if [ "$(id -u)" = 0 ] && id postgres >/dev/null 2>&1; then
    mkdir -p "$BUILD"
    if ! runuser -u postgres -- test -x "$BUILD" 2>/dev/null; then
      PGROOT=/tmp/zovi-pg-$(printf '%s' "$ROOT" | md5sum | cut -c1-10)
    fi
  fi
  PGDATA=$PGROOT/data
  PGSOCK=$PGROOT/sock
  export PGHOST=$PGSOCK PGPORT
}

PACKAGES=(cmake ninja-build g++ pkg-config git ca-certificates python3
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl1-mesa-dev
  libpq-dev postgresql-15 postgresql-15-orafce postgresql-client-15
  libgtest-dev googletest libbenchmark-dev libzip-dev libsqlite3-dev libisal-dev
  fonts-wqy-microhei xvfb xauth ccache lld procps poppler-utils qt6-translations-l10n)

log() { printf '== %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    log "need root to run: $*"; return 1; fi
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

build() {
  log "building in $BUILD"
  local ccache=OFF
  [ "${ZOVI_CCACHE:-0}" = 1 ] && ccache=ON
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${ZOVI_BUILD_TYPE:-RelWithDebInfo} -DZOVI_CCACHE=$ccache >/dev/null
  cmake --build "$BUILD" -j "$(nproc)"
}

# Runs a command as the owner of the cluster (postgres when we are root).
as_pg() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_start() {
  pg_paths
  mkdir -p "$PGROOT" "$PGSOCK"
  if [ "$(id -u)" = 0 ]; then chown postgres:postgres "$PGROOT" "$PGSOCK"; chmod 755 "$PGROOT"; fi
  if [ ! -f "$PGDATA/PG_VERSION" ]; then
    log "creating the database cluster in $PGDATA"
    as_pg "$PGBIN/initdb" -D "$PGDATA" -E UTF8 --locale=C -A trust -U postgres >/dev/null
    cat >>"$PGDATA/postgresql.conf" <<CONF
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
shared_buffers = 256MB
CONF
  fi
  if ! as_pg "$PGBIN/pg_ctl" -D "$PGDATA" status >/dev/null 2>&1; then
    as_pg "$PGBIN/pg_ctl" -D "$PGDATA" -l "$PGROOT/server.log" \
      -o "-k $PGSOCK -p $PGPORT -c listen_addresses=''" -w start >/dev/null
    PG_STARTED_HERE=1
  fi
  local me; me=$(id -un)
  psql -U postgres -d postgres -qAt -c "select 1 from pg_roles where rolname='$me'" | grep -q 1 ||
    psql -U postgres -d postgres -q -c "create role \"$me\" superuser login"
}

pg_stop() {
  pg_paths
  if [ -f "$PGDATA/PG_VERSION" ]; then
    as_pg "$PGBIN/pg_ctl" -D "$PGDATA" -m fast stop >/dev/null 2>&1 || true
  fi
}

# A cluster that was running before (under an open desk, say) is left running.
pg_stop_if_started() {
  if [ "${PG_STARTED_HERE:-0}" = 1 ]; then pg_stop; fi
}

# The environment the test programs read; without it a database test reports SKIPPED.
test_env() {
  export ZOVI_PGHOST=$PGSOCK ZOVI_PGPORT=$PGPORT ZOVI_PGTEMPLATE=zovi_tmpl ZOVI_REQUIRE_DB=1
  export QT_QPA_PLATFORM=offscreen ZOVI_QUIET=1
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$BUILD/runtime}
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# Builds database $1 from db/: schema, procedures, messages, the desk's code rows, parameters, demo data.
load_database() {
  local db=$1; shift
  local ws; ws=$(hostname | tr '[:lower:]' '[:upper:]')
  log "loading database $db"
  psql -U postgres -d postgres -q -c "drop database if exists $db with (force)" >/dev/null
  psql -U postgres -d postgres -q -c "create database $db"
  psql -U postgres -d "$db" -q -c "create extension if not exists orafce" \
    -c "alter database $db set search_path = public, oracle" >/dev/null
  {
    echo "set search_path = public, oracle;"
    echo "set client_min_messages = warning;"
    for f in "$ROOT"/db/schema/*.sql "$ROOT"/db/procedures/*.sql "$ROOT"/db/messages.sql "$ROOT"/db/codes.sql "$ROOT"/db/params.sql; do
      [ -f "$f" ] && echo "\\i $f"
    done
  } | psql -U postgres -d "$db" -q -v ON_ERROR_STOP=1 >/dev/null
  if [ -f "$ROOT/db/demo/generate.py" ]; then
    python3 "$ROOT/db/demo/generate.py" --workstation "$ws" "$@" |
      psql -U postgres -d "$db" -q -v ON_ERROR_STOP=1 >/dev/null
  fi
  psql -U postgres -d "$db" -q -c "analyze" >/dev/null
}

# The demo installation: site/ copied under the build tree, tarvex.ini pointing at database $1.
make_site() {
  local db=$1 home=$BUILD/site
  mkdir -p "$home"
  cp -r "$ROOT/site/." "$home/"
  mkdir -p "$home"/{LOG,TMP,DAT,DOC,BIN}
  [ -x "$BUILD/zovi_updater" ] && cp "$BUILD/zovi_updater" "$home/澄枢自动升级.exe"
  printf '[LIB-DATA]\r\nLIB_SERVER=ZOVI\r\n\r\n[ZOVI]\r\nDSN=host=%s port=%s dbname=%s\r\nUID=%s\r\nPWD=\r\n' \
    "$PGSOCK" "$PGPORT" "$db" "$(id -un)" >"$home/tarvex.ini"
  echo "$home"
}
