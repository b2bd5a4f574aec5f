#!/usr/bin/env bash
# dbserver.sh - a private MariaDB server kept in one folder: its own data,
# socket and port, listening on loopback only. The tests and the run command
# both use it. Apart from where it keeps things, it runs with the settings of
# the distribution's packaged server, so that it behaves as users' servers do.
#   dbserver.sh start DIR [--fresh] [-- OPTION...]
#                          start it (--fresh: empty data first; OPTIONs go to
#                          the server after its own and so override them)
#   dbserver.sh stop DIR   stop it
# While it runs, DIR/server.env (mode 0600) holds host, port, user, password
# and socket of an account with every right on the server.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR [--fresh] [-- OPTION...]" >&2; exit 2; }
[ $# -ge 2 ] || usage
action=$1
dir=$(realpath -m "$2")
shift 2
fresh=""
if [ "${1:-}" = "--fresh" ]; then fresh=--fresh; shift; fi
server_options=()
if [ "${1:-}" = "--" ]; then shift; server_options=("$@"); set --; fi
[ $# -eq 0 ] || usage

as_user=()
[ "$(id -u)" = 0 ] && as_user=(--user=root)

env_get() { [ -f "$dir/server.env" ] && sed -n "s/^$1=//p" "$dir/server.env" | head -n 1 || true; }

# The socket lives in a short private folder: socket paths are limited to
# about a hundred characters.
runtime_dir() {
  local runtime
  runtime=$(cat "$dir/runtime" 2>/dev/null || true)
  if [ -z "$runtime" ] || [ ! -d "$runtime" ]; then
    runtime=$(mktemp -d /tmp/kestrum-db.XXXXXX)
    chmod 700 "$runtime"
    echo "$runtime" > "$dir/runtime"
  fi
  echo "$runtime"
}

port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 30000))
    if port_is_free "$port"; then echo "$port"; return 0; fi
  done
  echo "dbserver: no free port found" >&2
  return 1
}

admin() { mariadb --no-defaults --socket="$sock" -uroot "$@"; }

is_running() {
  mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1
}

install_data() {
  if [ "$fresh" = "--fresh" ]; then rm -rf "$dir/data" "$dir/server.env"; fi
  [ -d "$dir/data/mysql" ] && return 0
  rm -rf "$dir/data"
  mkdir -p "$dir/tmp"
  # --force: the server only ever listens on 127.0.0.1, so a host name that
  # does not resolve (a fresh machine or a container) must not stop it.
  mariadb-install-db --no-defaults --datadir="$dir/data" "${as_user[@]}" \
    --force --tmpdir="$dir/tmp" \
    --auth-root-authentication-method=normal --skip-test-db \
    > "$dir/install.log" 2>&1 ||
    { cat "$dir/install.log" >&2; return 1; }
}

# Starts the server on $port; 0 once it answers, 1 when it died.
launch() {
  rm -f "$sock"
  mkdir -p "$dir/tmp"
  # A server removes the temporary files it finds in its tmpdir when it
  # starts, so each keeps its own: one starting beside another must not take
  # away the files of the other. The character set and collation are those
  # the distribution's package configures (its 50-server.cnf); everything
  # else is the server's default.
  setsid mariadbd --no-defaults --datadir="$dir/data" --socket="$sock" \
    --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
    --pid-file="$dir/mariadbd.pid" --log-error="$dir/error.log" \
    --tmpdir="$dir/tmp" --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_general_ci --innodb-buffer-pool-size=64M \
    --skip-log-bin "${as_user[@]}" \
    "${server_options[@]}" < /dev/null > /dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1 600); do
    is_running && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

write_account() {
  local password
  password=$(env_get password)
  [ -n "$password" ] || password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  admin <<SQL
CREATE USER IF NOT EXISTS 'kestrum'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'kestrum'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'kestrum'@'127.0.0.1' WITH GRANT OPTION;
SQL
  umask 077
  printf 'host=127.0.0.1\nport=%s\nuser=kestrum\npassword=%s\nsocket=%s\n' \
    "$port" "$password" "$sock" > "$dir/server.env.new"
  mv "$dir/server.env.new" "$dir/server.env"
}

start() {
  mkdir -p "$dir"
  sock="$(runtime_dir)/mariadb.sock"
  if is_running; then port=$(env_get port); write_account; return 0; fi
  install_data
  port=$(env_get port)
  for _ in 1 2 3; do
    if [ -z "$port" ] || ! port_is_free "$port"; then port=$(free_port); fi
    if launch; then write_account; echo "mariadb on 127.0.0.1:$port"; return 0; fi
    port=""
  done
  echo "dbserver: the server did not start; its log:" >&2
  tail -n 30 "$dir/error.log" >&2 || true
  return 1
}

stop() {
  local pid
  pid=$(cat "$dir/mariadbd.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
    for _ in $(seq 1 300); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  local runtime
  runtime=$(cat "$dir/runtime" 2>/dev/null || true)
  [ -n "$runtime" ] && rm -rf "$runtime"
  rm -f "$dir/runtime"
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
