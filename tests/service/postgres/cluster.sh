#!/bin/sh
# A private PostgreSQL cluster for the service's tests: its own folder, reachable only through a
# Unix socket inside that folder (no TCP port, so parallel builds never collide). The folder is
# DIR/cluster, or a fresh one in /tmp when the server's user cannot reach DIR or the socket's
# path would be too long; DIR/home names it.
#
#   cluster.sh start DIR   initdb + start; writes DIR/conninfo (a libpq connection string)
#   cluster.sh stop DIR    stops the server and removes its folder and DIR
#   cluster.sh run DIR CMD...  runs CMD with TARNWICK_TEST_STORE=postgres and
#                              TARNWICK_TEST_POSTGRES=<conninfo>
#   cluster.sh each DIR GTEST  runs every test of the gtest program GTEST on a database of its
#                              own, created empty for it and dropped after it (as each test
#                              on SQLite gets a fresh file: rankings span every account)
#
# Exit code 77 means "skipped": PostgreSQL's server programs are not installed, or the cluster
# was not started for that reason. The server refuses to run as root, so as root it runs as
# the `postgres` system user (or `nobody`), which then owns the cluster's folder.
set -u

skip() {
    echo "cluster.sh: postgres tests skipped: $*" >&2
    exit 77
}
die() {
    echo "cluster.sh: $*" >&2
    exit 1
}

find_bin() {
    # TARNWICK_PG_BIN: the folder of another installation's initdb and pg_ctl.
    if [ -n "${TARNWICK_PG_BIN:-}" ]; then
        [ -x "$TARNWICK_PG_BIN/initdb" ] && [ -x "$TARNWICK_PG_BIN/pg_ctl" ] && echo "$TARNWICK_PG_BIN"
        return
    fi
    for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
        if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then
            echo "$d"
            return
        fi
    done
    d=$(dirname "$(command -v initdb 2>/dev/null || echo /nonexistent/initdb)")
    [ -x "$d/pg_ctl" ] && echo "$d"
}

# Runs a server program as the cluster's owner.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$OWNER" -- "$@"
    else
        "$@"
    fi
}

[ $# -ge 2 ] || die "usage: cluster.sh start|stop|run|each DIR [CMD...]"
action=$1
DIR=$2
shift 2
BIN=$(find_bin)
OWNER=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    if id postgres >/dev/null 2>&1; then OWNER=postgres; else OWNER=nobody; fi
fi

case "$action" in
start)
    [ -n "$BIN" ] || skip "PostgreSQL's server programs (initdb, pg_ctl) are not installed"
    "$0" stop "$DIR" >/dev/null 2>&1
    mkdir -p "$DIR" || die "cannot create $DIR"
    DIR=$(cd "$DIR" && pwd)
    # The server's own folder: in DIR, unless the server's user cannot reach it there or its
    # socket's path would be too long (a Unix socket's path holds at most 107 bytes).
    home="$DIR/cluster"
    mkdir -p "$home/data" "$home/socket"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R "$OWNER" "$home" 2>/dev/null
    fi
    if [ ${#home} -gt 80 ] || ! as_owner test -w "$home/data" 2>/dev/null; then
        rm -rf "$home"
        home=$(mktemp -d /tmp/tw-pg-XXXXXX) || die "cannot create a folder in /tmp"
        mkdir -p "$home/data" "$home/socket"
        [ "$(id -u)" -eq 0 ] && chown -R "$OWNER" "$home"
    fi
    echo "$home" >"$DIR/home"
    chmod 700 "$home/data" "$home/socket"
    as_owner "$BIN/initdb" -D "$home/data" -U tarnwick --auth=trust -E UTF8 --locale=C \
        --no-sync >"$DIR/initdb.log" 2>&1 || { cat "$DIR/initdb.log" >&2; die "initdb failed"; }
    # Test data needs no flush to disk: a killed service still finds every commit, only a
    # power cut would lose some.
    as_owner "$BIN/pg_ctl" -D "$home/data" -l "$home/server.log" -w -t 30 \
        -o "-c listen_addresses='' -k $home/socket -c unix_socket_permissions=0700 -p 5432 -c fsync=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null || { cat "$home/server.log" >&2; die "the server did not start"; }
    as_owner "$BIN/createdb" -h "$home/socket" -p 5432 -U tarnwick tarnwick ||
        die "createdb failed"
    echo "host=$home/socket port=5432 user=tarnwick dbname=tarnwick" >"$DIR/conninfo"
    ;;
stop)
    if [ -f "$DIR/home" ]; then
        home=$(cat "$DIR/home")
        if [ -n "$BIN" ] && [ -f "$home/data/postmaster.pid" ]; then
            as_owner "$BIN/pg_ctl" -D "$home/data" -m fast -w stop >/dev/null ||
                die "the server did not stop"
        fi
        rm -rf "$home"
    fi
    rm -rf "$DIR"
    ;;
run)
    [ -f "$DIR/conninfo" ] || {
        [ -n "$BIN" ] || skip "PostgreSQL's server programs are not installed"
        die "no cluster in $DIR (its set-up failed)"
    }
    TARNWICK_TEST_STORE=postgres TARNWICK_TEST_POSTGRES=$(cat "$DIR/conninfo") exec "$@"
    ;;
each)
    [ -f "$DIR/conninfo" ] || {
        [ -n "$BIN" ] || skip "PostgreSQL's server programs are not installed"
        die "no cluster in $DIR (its set-up failed)"
    }
    program=$1
    socket="$(cat "$DIR/home")/socket"
    tests=$("$program" --gtest_list_tests | awk '
        /^[^ ]/ { suite = $1; next }
        /^  [^ ]/ { print suite $1 }')
    [ -n "$tests" ] || die "$program lists no tests"
    failed=""
    n=0
    for t in $tests; do
        n=$((n + 1))
        db="each$n"
        as_owner "$BIN/dropdb" --if-exists -h "$socket" -p 5432 -U tarnwick "$db" 2>/dev/null
        as_owner "$BIN/createdb" -h "$socket" -p 5432 -U tarnwick "$db" || die "createdb failed"
        if ! TARNWICK_TEST_STORE=postgres \
            TARNWICK_TEST_POSTGRES="host=$socket port=5432 user=tarnwick dbname=$db" \
            "$program" --gtest_filter="$t" >"$DIR/each.log" 2>&1; then
            cat "$DIR/each.log"
            failed="$failed $t"
        fi
        as_owner "$BIN/dropdb" -h "$socket" -p 5432 -U tarnwick "$db"
    done
    if [ -n "$failed" ]; then
        echo "cluster.sh: failed on PostgreSQL:$failed" >&2
        exit 1
    fi
    echo "cluster.sh: $n tests passed on PostgreSQL"
    ;;
*)
    die "unknown action: $action"
    ;;
esac
