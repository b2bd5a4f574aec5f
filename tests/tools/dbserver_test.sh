#!/usr/bin/env bash
# dbserver_test.sh - tools/dbserver.sh on real servers, run from a copy of
# tools/ whose path holds a blank and a quote: root only through the socket,
# one server for all the programs that use it, two starts at once on a fresh
# folder, an earlier run's log, a stop that finds the server whatever its
# pid file says, data folders that the script did not make, a server that
# does not stop, and a folder that refuses writes (to run.sh as well).
#   dbserver_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")

# Everything goes into one folder of the test's own, the servers' runtime
# folders too ($TMPDIR), so that one left behind shows.
base=$(mktemp -d /tmp/kestrum-dbtest.XXXXXX)
export TMPDIR="$base/tmp"
mkdir "$TMPDIR"
top="$base/it's a clone"
mkdir "$top"
cp -r "$source_dir/tools" "$top/tools"
script="$top/tools/dbserver.sh"
db="$top/var/db"
pair="$top/var/pair"

users=()
cleanup() {
  local pid
  for pid in "${users[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  chmod -R u+w "$top/var" 2> /dev/null || true
  "$script" stop "$db" > /dev/null 2>&1 || true
  "$script" stop "$pair" > /dev/null 2>&1 || true
  rm -rf "$base"
}
trap cleanup EXIT

failures=0
check() { # check WHAT COMMAND...: runs the command; it must succeed
  if "${@:2}"; then
    echo "ok   $1"
  else
    echo "FAIL $1"
    failures=$((failures + 1))
  fi
}

# A program that uses the server of DIR: runs start, writes "started" into
# OUT and lives until it is killed. Its pid goes into user.
start_user() {
  bash -c '"$0" start "$1" || { echo failed; exit 1; }; echo started
           exec sleep 600' "$script" "$1" > "$2" 2>&1 &
  user=$!
  users+=("$user")
}

wait_started() {
  for _ in $(seq 1 1200); do
    grep -q '^started$' "$1" && return 0
    grep -q '^failed$' "$1" && break
    sleep 0.1
  done
  cat "$1" >&2
  return 1
}

# A program that starts and stops the server while others may use it.
start_and_stop() {
  bash -c '"$0" start "$1" > /dev/null && "$0" stop "$1" > /dev/null
           status=$?; exit "$status"' "$script" "$1"
}

env_of() { sed -n "s/^$2=//p" "$1/server.env"; }

# Runs SQL as the program's account over TCP; prints the result.
as_program() {
  mariadb --no-defaults -h127.0.0.1 -P"$(env_of "$1" port)" -ukestrum \
    -p"$(env_of "$1" password)" -N -e "$2" 2>&1
}

answers() { [ "$(as_program "$1" 'SELECT 7 * 6')" = 42 ]; }
stopped() { ! answers "$1"; }

root_refused_over_tcp() {
  local said
  said=$(mariadb --no-defaults -h127.0.0.1 -P"$(env_of "$1" port)" -uroot \
    -e 'SELECT CURRENT_USER()' 2>&1) && { echo "$said" >&2; return 1; }
  [[ "$said" == *"Access denied"* ]] || { echo "$said" >&2; return 1; }
}

root_accounts_off_the_socket() {
  as_program "$1" "SELECT COUNT(*) FROM mysql.global_priv
                   WHERE User = 'root' AND Host <> 'localhost'"
}

nothing_in_tmpdir() { [ -z "$(ls -A "$TMPDIR")" ]; }
fails() { ! "$@"; }
says() { grep -qF -- "$2" "$1" || { cat "$1" >&2; return 1; }; }
never_says() { ! grep -qF -- "$2" "$1" || { cat "$1" >&2; return 1; }; }

echo "# root, and a server that the programs using it share"
start_user "$db" "$base/first.out"
first=$user
check "starts from a path with a blank and a quote" \
  wait_started "$base/first.out"
check "the program's account logs in over TCP" answers "$db"
check "root without a password is refused over TCP" root_refused_over_tcp "$db"
check "root has no account but through the socket" \
  test "$(root_accounts_off_the_socket "$db")" = 0

# Data installed before root was limited to the socket holds these.
as_program "$db" "CREATE USER 'root'@'127.0.0.1';
  GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1';
  CREATE USER 'root'@'::1'" > /dev/null
check "(an open root account is made)" test "$(mariadb --no-defaults \
  -h127.0.0.1 -P"$(env_of "$db" port)" -uroot -N -e 'SELECT 1')" = 1
check "a second program starts and stops" start_and_stop "$db"
check "its stop leaves the server to the first" answers "$db"
check "its start dropped the open root accounts" root_refused_over_tcp "$db"
check "no root account but through the socket is left" \
  test "$(root_accounts_off_the_socket "$db")" = 0

kill "$first"
wait "$first" 2> /dev/null || true
check "a stop after the first program died ends the server" \
  "$script" stop "$db"
check "the server is gone" stopped "$db"
check "its runtime folder is gone" nothing_in_tmpdir

echo "# a start that fails shows its own log only"
check "(the earlier run logged its shutdown)" \
  says "$db/error.log" "Shutdown complete"
start_bad_server() {
  ! "$script" start "$db" -- --no-such-option 2> "$base/bad.err"
}
check "a server that cannot start fails the start" start_bad_server
check "what the failed start logged is shown" \
  says "$base/bad.err" "unknown option '--no-such-option'"
check "the earlier run's log is not" never_says "$base/bad.err" "Shutdown"
check "no runtime folder is left" nothing_in_tmpdir

echo "# stop finds the folder's server whatever its pid file says"
sleep 600 &
other=$!
users+=("$other")
for pid_file in missing "naming another process"; do
  start_user "$db" "$base/pid.out"
  check "(a server starts)" wait_started "$base/pid.out"
  kill "$user"
  wait "$user" 2> /dev/null || true
  if [ "$pid_file" = missing ]; then
    rm "$db/mariadbd.pid"
  else
    echo "$other" > "$db/mariadbd.pid"
  fi
  check "with the pid file $pid_file, stop succeeds" "$script" stop "$db"
  check "the server is gone" stopped "$db"
  check "its runtime folder is gone" nothing_in_tmpdir
done
check "the other process lives on" kill -0 "$other"
kill "$other"

echo "# data folders that the script did not make"
foreign="$top/var/foreign"
mkdir -p "$foreign/data"
echo thesis > "$foreign/data/thesis.txt"
for fresh in "" --fresh; do
  set +e
  "$script" start "$foreign" ${fresh:+"$fresh"} > /dev/null 2> "$base/foreign.err"
  status=$?
  set -e
  check "start ${fresh:-without --fresh} refuses one without server data" \
    test "$status" = 1
  check "and says so" says "$base/foreign.err" "$foreign/data"
  check "its file is kept" test "$(cat "$foreign/data/thesis.txt")" = thesis
  check "no runtime folder is made" nothing_in_tmpdir
done

fresh_start() {
  "$script" start "$db" --fresh > /dev/null 2> "$base/fresh.err"
}
holds_kept() { [ -d "$db/data/kept" ]; }
start_user "$db" "$base/kept.out"
check "(a server starts)" wait_started "$base/kept.out"
as_program "$db" "CREATE DATABASE kept" > /dev/null
kill "$user"
wait "$user" 2> /dev/null || true
"$script" stop "$db"
# Data installed by an earlier version of the script has no mark, only the
# install log that names it.
rm "$db/data.made"
mv "$db/install.log" "$base/install.log"
check "--fresh leaves server data that it did not make" fails fresh_start
check "and says so" says "$base/fresh.err" "was not made by this script"
check "the data is kept" holds_kept
mv "$base/install.log" "$db/install.log"
check "--fresh takes data that its own install log names" fresh_start
check "and empties it" fails holds_kept
check "and marks it as its own" test -s "$db/data.made"
"$script" stop "$db"

echo "# two starts at once on a fresh folder"
start_user "$pair" "$base/one.out"
one=$user
start_user "$pair" "$base/two.out"
two=$user
check "the one starts" wait_started "$base/one.out"
check "the other starts" wait_started "$base/two.out"
check "they share one server" answers "$pair"
check "which logged no error" never_says "$pair/error.log" "[ERROR]"
check "both are its users" test "$(wc -l < "$pair/users")" = 2
kill "$one"
wait "$one" 2> /dev/null || true
check "a third program starts and stops" start_and_stop "$pair"
check "the server stays for the one still running" answers "$pair"
kill "$two"
wait "$two" 2> /dev/null || true
"$script" stop "$pair"
check "the last stop ends it" stopped "$pair"

echo "# a server on the data that does not answer and does not stop"
mkdir "$base/bin"
cp "$(command -v bash)" "$base/bin/mariadbd"
"$base/bin/mariadbd" -c 'trap "" TERM; while :; do sleep 0.2; done' fake \
  "--datadir=$pair/data" &
fake=$!
users+=("$fake")
set +e
"$script" start "$pair" > /dev/null 2> "$base/fake.err"
status=$?
set -e
check "a start fails at once (status $status)" test "$status" = 1
check "and names the process" says "$base/fake.err" "(process $fake)"
set +e
"$script" stop "$pair" 2> "$base/fake.err"
status=$?
set -e
check "stop fails (status $status)" test "$status" = 1
check "and says so" says "$base/fake.err" "did not stop within 30 seconds"
kill -KILL "$fake"
wait "$fake" 2> /dev/null || true
check "once it is gone, stop succeeds" "$script" stop "$pair"
check "no runtime folder is left" nothing_in_tmpdir

echo "# a var/ that refuses writes"
# Root writes whatever the mode bits say: root gets a read-only mount of
# var/ in a mount namespace of its own instead. Either way the command runs
# only when writing there really fails.
read_only_var() {
  if [ "$(id -u)" = 0 ]; then
    unshare --mount --propagation private bash -c '
      mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || exit 97
      ! touch "$1/db/probe" 2> /dev/null || exit 98
      shift; exec "$@"' _ "$top/var" "$@"
  else
    chmod -R a-w "$top/var"
    local status=0
    touch "$top/var/db/probe" 2> /dev/null && status=98
    [ "$status" = 0 ] && { "$@" || status=$?; }
    chmod -R u+w "$top/var"
    return "$status"
  fi
}
set +e
read_only_var "$script" start "$db" > "$base/ro.out" 2> "$base/ro.err"
status=$?
set -e
check "the start fails (status $status)" test "$status" = 1
check "and names the folder" \
  test "$(cat "$base/ro.err")" = "dbserver: cannot write in $db"
check "no runtime folder is made" nothing_in_tmpdir
set +e
read_only_var "$top/tools/run.sh" > "$base/run.out" 2> "$base/run.err"
status=$?
set -e
check "the run command fails (status $status)" test "$status" = 1
check "and names the folder" \
  test "$(cat "$base/run.err")" = "run: cannot write in $db"
check "before it builds anything" test ! -e "$top/build"

if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
