#!/usr/bin/env bash
# dbserver.sh - a private MariaDB server kept in one folder: its own data,
# socket and port, listening on loopback only. The tests and the run command
# both use it. Apart from where it keeps things, it runs with the settings of
# the distribution's packaged server, so that it behaves as users' servers do.
#   dbserver.sh start DIR [--fresh] [-- OPTION...]
#                          start it (--fresh: empty data first; OPTIONs go to
#                          the server after its own and so override them)
#   dbserver.sh stop DIR   stop it: the server that runs on DIR/data,
#                          whatever its pid file says; fails while it runs
# It deletes only what it made: a DIR/data that it did not make is never
# emptied, and is refused when it holds no server data.
# The process that runs start (this script's parent) uses the server until it
# runs stop or ends; stop leaves the server running while another process
# that started it still runs. Start and stop of one folder take turns under
# a lock on DIR/lock.
# While it runs, DIR/server.env (mode 0600) holds host, port, user, password
# and socket of an account with every right on the server. Root and the
# account of the user running this script log in through the socket only,
# each as that user of the system; the socket lies in a folder of its own,
# readable by that user only, under $TMPDIR (or /tmp).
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

# mariadbd refuses to run as root unless told to. mariadb-install-db gets no
# --user: given one, it runs chown on the unquoted data path.
as_root=()
[ "$(id -u)" = 0 ] && as_root=(--user=root)
os_user=$(id -un)

env_get() { [ -f "$dir/server.env" ] && sed -n "s/^$1=//p" "$dir/server.env" | head -n 1 || true; }

# A folder that cannot be written is named up front, before anything is
# made anywhere.
check_writable() { "$(dirname "$0")/can_write.sh" dbserver "$dir" || exit 1; }

take_lock() {
  exec 9>> "$dir/lock"
  if ! flock -w 600 9; then
    echo "dbserver: another start or stop in $dir has held its lock for" \
      "10 minutes" >&2
    exit 1
  fi
}

# The socket lives in a short private folder: socket paths are limited to
# about a hundred characters, so a long $TMPDIR gives way to /tmp.
runtime_dir() {
  local runtime base=${TMPDIR:-/tmp}
  runtime=$(recorded_runtime)
  if [ -z "$runtime" ]; then
    [ ${#base} -le 60 ] || base=/tmp
    runtime=$(mktemp -d "$base/kestrum-db.XXXXXX")
    echo "$runtime" > "$dir/runtime"
  fi
  echo "$runtime"
}

# The runtime folder that DIR/runtime names, when it is one that
# runtime_dir made: a folder of this user's, not a link, named as mktemp
# named it. Whatever else the file names is neither used nor removed.
recorded_runtime() {
  local runtime
  runtime=$(cat "$dir/runtime" 2> /dev/null || true)
  [[ "$runtime" == /* ]] &&
    [[ "$(basename -- "$runtime")" =~ ^kestrum-db\.[A-Za-z0-9]{6}$ ]] &&
    [ -d "$runtime" ] && [ ! -L "$runtime" ] && [ -O "$runtime" ] &&
    echo "$runtime"
  return 0
}

remove_runtime_dir() {
  local runtime
  runtime=$(recorded_runtime)
  [ -n "$runtime" ] && rm -rf "$runtime"
  rm -f "$dir/runtime"
}

port_is_free() { ! (exec 3<> "/dev/tcp/127.0.0.1/$1") 2> /dev/null; }

free_port() {
  local port
  for _ in $(seq 1 200); do
    port=$((20000 + RANDOM % 30000))
    if port_is_free "$port"; then echo "$port"; return 0; fi
  done
  echo "dbserver: no free port found" >&2
  return 1
}

admin() { mariadb --no-defaults --socket="$sock" -u"$admin_user" "$@"; }

# The account to work through: the system user's own, which the install maps
# to that user (unix_socket); data installed before root was limited to the
# socket has root without a password instead.
choose_admin() {
  for admin_user in "$os_user" root; do
    admin -e 'SELECT 1' > /dev/null 2>&1 && return 0
  done
  echo "dbserver: neither $os_user nor root can log in to the server in" \
    "$dir through its socket" >&2
  return 1
}

# Answers whoever logs in or not: ping only asks whether the server is up.
is_running() {
  mariadb-admin --no-defaults --socket="$sock" ping > /dev/null 2>&1
}

# DIR/data is this script's own when the mark that it wrote on making the
# folder names that very folder (its device and inode). Data that an
# earlier version of the script installed, before it wrote marks, is known
# by the first line of its install log, which names the folder; it gets a
# mark now.
data_is_ours() {
  local tag
  [ -d "$dir/data" ] && [ ! -L "$dir/data" ] || return 1
  tag=$(stat -c %d:%i "$dir/data")
  [ "$(cat "$dir/data.made" 2> /dev/null || true)" = "$tag" ] && return 0
  [ -d "$dir/data/mysql" ] &&
    [ "$(head -n 1 "$dir/install.log" 2> /dev/null || true)" = \
      "Installing MariaDB/MySQL system tables in '$dir/data' ..." ] ||
    return 1
  echo "$tag" > "$dir/data.made"
}

# Empties data only when it is the script's own (--fresh, or what a failed
# install left); other data is used as it is, and a DIR/data that holds no
# server data and that the script did not make is refused.
install_data() {
  if [ -e "$dir/data" ] || [ -L "$dir/data" ]; then
    if [ "$fresh" != "--fresh" ] && [ -d "$dir/data/mysql" ]; then
      return 0
    fi
    if ! data_is_ours; then
      if [ "$fresh" = "--fresh" ]; then
        echo "dbserver: $dir/data was not made by this script: --fresh" \
          "leaves it as it is" >&2
      else
        echo "dbserver: $dir/data holds no server data and was not made" \
          "by this script: it is left as it is (move it away, or name" \
          "another folder)" >&2
      fi
      return 1
    fi
    rm -rf "$dir/data" "$dir/data.made" "$dir/server.env"
  fi
  mkdir "$dir/data" || return 1
  stat -c %d:%i "$dir/data" > "$dir/data.made" || return 1
  mkdir -p "$dir/tmp"
  # --force: the server only ever listens on 127.0.0.1, so a host name that
  # does not resolve (a fresh machine or a container) must not stop it. The
  # tmpdir goes through the environment: the install passes its own options
  # on to the server unquoted, so a blank in a path would split them.
  TMPDIR="$dir/tmp" mariadb-install-db --no-defaults --datadir="$dir/data" \
    --force \
    --auth-root-authentication-method=socket \
    --auth-root-socket-user="$os_user" --skip-test-db \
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
  # else is the server's default. The server must not inherit the lock.
  setsid mariadbd --no-defaults --datadir="$dir/data" --socket="$sock" \
    --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
    --pid-file="$dir/mariadbd.pid" --log-error="$dir/error.log" \
    --tmpdir="$dir/tmp" --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_general_ci --innodb-buffer-pool-size=64M \
    --skip-log-bin "${as_root[@]}" \
    "${server_options[@]}" < /dev/null > /dev/null 2>&1 9>&- &
  local pid=$!
  for _ in $(seq 1 600); do
    is_running && return 0
    kill -0 "$pid" 2> /dev/null || return 1
    sleep 0.1
  done
  # One that never answered must not stay behind on the data.
  end_processes "$(process_tag "$pid")" || true
  return 1
}

# Data installed before root was limited to the socket has root accounts for
# 127.0.0.1, ::1 and the host name, without a password: drop them.
close_root_logins() {
  admin -N -e "SELECT CONCAT('DROP USER ', QUOTE(User), '@', QUOTE(Host), ';')
    FROM mysql.global_priv WHERE User = 'root' AND Host <> 'localhost'" |
    admin
}

write_account() {
  local password
  choose_admin
  close_root_logins
  password=$(env_get password)
  [ -n "$password" ] || password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  admin << SQL
CREATE USER IF NOT EXISTS 'kestrum'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'kestrum'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'kestrum'@'127.0.0.1' WITH GRANT OPTION;
SQL
  umask 077
  printf 'host=127.0.0.1\nport=%s\nuser=kestrum\npassword=%s\nsocket=%s\n' \
    "$port" "$password" "$sock" > "$dir/server.env.new"
  mv "$dir/server.env.new" "$dir/server.env"
}

# A process as "pid start-time": the start time tells a process from a later
# one that was given the same pid.
process_tag() {
  local fields
  proc_fields "$1" || return 1
  echo "$1 ${fields[19]}"
}

# Reads the fields of /proc/PID/stat that follow the command name into the
# caller's array fields: fields[0] is the state, fields[19] the start time
# (the 22nd field). The name in parentheses may hold blanks.
proc_fields() {
  local stat
  stat=$(cat "/proc/$1/stat" 2> /dev/null) || return 1
  read -r -a fields <<< "${stat##*) }"
}

# Whether the process of a tag still runs: a zombie has ended, and a later
# process that was given the same pid is another one.
tag_runs() {
  local fields
  proc_fields "${1%% *}" || return 1
  [ "${fields[0]}" != Z ] && [ "${1%% *} ${fields[19]}" = "$1" ]
}

# The server processes on DIR/data, as tags, one a line: found by the
# --datadir on their command line, whatever the pid file says (it may be
# gone, or name another process by now).
server_processes() {
  local proc comm arg args
  for proc in /proc/[0-9]*; do
    { read -r comm < "$proc/comm"; } 2> /dev/null || continue
    [ "$comm" = mariadbd ] || [ "$comm" = mysqld ] || continue
    { mapfile -d '' -t args < "$proc/cmdline"; } 2> /dev/null || continue
    for arg in "${args[@]}"; do
      if [ "$arg" = "--datadir=$dir/data" ]; then
        process_tag "${proc#/proc/}" || true
        break
      fi
    done
  done
}

# Asks the processes of the given tags to end and waits for them, up to 30
# seconds; fails with a message when one still runs.
end_processes() {
  local tag left=()
  for tag in "$@"; do
    if tag_runs "$tag" && ! kill "${tag%% *}" 2> /dev/null &&
      tag_runs "$tag"; then
      echo "dbserver: cannot stop the server in $dir (process" \
        "${tag%% *}): it may not be signalled" >&2
      return 1
    fi
  done
  for _ in $(seq 1 300); do
    left=()
    for tag in "$@"; do tag_runs "$tag" && left+=("${tag%% *}"); done
    [ ${#left[@]} -eq 0 ] && return 0
    sleep 0.1
  done
  echo "dbserver: the server in $dir (process ${left[*]}) did not stop" \
    "within 30 seconds" >&2
  return 1
}

# Rewrites DIR/users with the users that still run, adding or removing the
# caller ($1: add or remove); sets users_left to how many others remain.
update_users() {
  local caller pid start kept=()
  # A caller whose parent has gone already counts as no user.
  caller=$(process_tag "$PPID" || true)
  if [ -f "$dir/users" ]; then
    while read -r pid start; do
      [ -n "$pid" ] || continue
      [ "$pid $start" != "$caller" ] || continue
      [ "$(process_tag "$pid" || true)" = "$pid $start" ] &&
        kept+=("$pid $start")
    done < "$dir/users"
  fi
  users_left=${#kept[@]}
  [ "$1" = add ] && [ -n "$caller" ] && kept+=("$caller")
  if [ ${#kept[@]} -eq 0 ]; then
    rm -f "$dir/users"
  else
    printf '%s\n' "${kept[@]}" > "$dir/users"
  fi
}

log_size() { stat -c %s "$dir/error.log" 2> /dev/null || echo 0; }

start() {
  check_writable
  take_lock
  sock="$(runtime_dir)/mariadb.sock"
  if is_running; then
    port=$(env_get port)
    write_account
    update_users add
    return 0
  fi
  # A server left on the data that does not answer (its socket gone) would
  # keep another from starting there.
  local running logged
  running=$(server_processes)
  if [ -n "$running" ]; then
    echo "dbserver: a server runs on $dir/data (process" \
      "$(cut -d ' ' -f 1 <<< "$running" | paste -sd ' ')) but does not" \
      "answer on its socket; stop it first:" \
      "$(printf '%q ' "$0" stop "$dir")" >&2
    return 1
  fi
  # The log keeps earlier runs: only what this start adds is its own.
  logged=$(log_size)
  if ! install_data; then remove_runtime_dir; return 1; fi
  port=$(env_get port)
  for _ in 1 2 3; do
    if [ -z "$port" ] || ! port_is_free "$port"; then port=$(free_port); fi
    if launch; then
      write_account
      update_users add
      echo "mariadb on 127.0.0.1:$port"
      return 0
    fi
    port=""
  done
  remove_runtime_dir
  echo "dbserver: the server did not start; what it logged:" >&2
  tail -c +"$((logged + 1))" "$dir/error.log" 2> /dev/null | tail -n 30 >&2
  return 1
}

stop() {
  [ -d "$dir" ] || return 0
  check_writable
  take_lock
  update_users remove
  if [ "$users_left" -gt 0 ]; then
    echo "mariadb left running for $users_left other program(s)"
    return 0
  fi
  local servers runtime
  mapfile -t servers < <(server_processes)
  [ ${#servers[@]} -eq 0 ] || end_processes "${servers[@]}" || return 1
  # What answers on the folder's socket now runs on other data: it is not
  # this folder's server, and its socket stays.
  runtime=$(recorded_runtime)
  sock="$runtime/mariadb.sock"
  if [ -n "$runtime" ] && is_running; then
    echo "dbserver: a server that does not run on $dir/data answers on" \
      "$sock: it is left running" >&2
    return 1
  fi
  remove_runtime_dir
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
