#!/bin/sh
# The service killed with SIGKILL in the middle of a load run, again and again: after every
# kill the store must still hold every write the service accepted before it (and, for SQLite,
# pass its own integrity check), and the service must start again on the same address.
#
#   kill_test.sh SERVICE LOAD [KILLS]
#
# The store is SQLite in a fresh folder, or PostgreSQL when TARNWICK_TEST_STORE=postgres
# (TARNWICK_TEST_POSTGRES: the connection string). KILL_SEED repeats a run's kill moments.
set -u
service=$1
load=$2
kills=${3:-20}
seed=${KILL_SEED:-$$}

work=$(mktemp -d "${TMPDIR:-/tmp}/tw-kill-XXXXXX") || exit 1
svc_pid=""
load_pid=""
cleanup() {
    [ -n "$load_pid" ] && kill "$load_pid" 2>/dev/null
    [ -n "$svc_pid" ] && kill -9 "$svc_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "kill_test: $*" >&2
    for f in "$work"/service-*.log; do
        [ -f "$f" ] && tail -n 5 "$f" >&2
    done
    exit 1
}

store=${TARNWICK_TEST_STORE:-sqlite}
[ "$store" = sqlite ] || [ -n "${TARNWICK_TEST_POSTGRES:-}" ] || fail "no TARNWICK_TEST_POSTGRES"
# Becomes PROGRAM ARGS... with the store's options at the end (run it in a subshell: the
# process id of `( with_store ... ) &` is then the program's own, for kill -9).
with_store() {
    if [ "$store" = postgres ]; then
        exec "$@" --store postgres --postgres "$TARNWICK_TEST_POSTGRES"
    else
        exec "$@" --store sqlite --data-dir "$work/data"
    fi
}

# Starts the service on `port` and waits for its address; false when it exited instead.
start_service() {
    rm -f "$work/url"
    (with_store "$service" --data-dir "$work/data" --host 127.0.0.1 --port "$port" \
        --url-file "$work/url" >"$work/service-$1.log" 2>&1) &
    svc_pid=$!
    tries=0
    until [ -s "$work/url" ]; do
        tries=$((tries + 1))
        [ $tries -le 200 ] || fail "the service did not start ($1)"
        kill -0 "$svc_pid" 2>/dev/null || return 1
        sleep 0.05
    done
    url=$(cat "$work/url")
}

verify() {
    (with_store "$load" --verify "$work/ledger") >"$work/verify.log" 2>&1 ||
        { cat "$work/verify.log" >&2; fail "$1"; }
}

# A port below the kernel's range for outgoing connections: while the service is down, the
# load's reconnecting clients could otherwise be given its port and keep it from restarting.
attempt=0
until
    port=$(awk -v s="$seed" -v a="$attempt" 'BEGIN { srand(s + 1000 * a); print 20000 + int(rand() * 12000) }')
    start_service 0
do
    attempt=$((attempt + 1))
    [ $attempt -lt 10 ] || fail "no free port for the service: $(cat "$work/service-0.log")"
done
: >"$work/ledger"
"$load" --url "$url" --clients 20 --accounts-per-client 2 --seconds 600 --outages-expected \
    --ledger "$work/ledger" --seed "$seed" >"$work/load.log" 2>&1 &
load_pid=$!

i=1
while [ $i -le "$kills" ]; do
    # Somewhere between 0.1 and 0.5 s into the service's life: some requests in flight.
    pause=$(awk -v s="$seed" -v i="$i" 'BEGIN { srand(s * 100 + i); printf "%.3f", 0.1 + 0.4 * rand() }')
    sleep "$pause"
    kill -0 "$load_pid" 2>/dev/null || fail "the load run ended early"
    kill -9 "$svc_pid"
    wait "$svc_pid" 2>/dev/null
    verify "after kill $i (${pause} s): accepted writes are missing or the store is damaged"
    start_service "$i" || fail "the service did not start again after kill $i"
    i=$((i + 1))
done

kill "$load_pid"
wait "$load_pid" 2>/dev/null
load_pid=""
scores=$(grep -c '^score' "$work/ledger")
[ "$scores" -gt 0 ] || fail "no score was accepted at all"

# Up and answering: a short clean run against the restarted service.
"$load" --url "$url" --clients 2 --requests 40 >"$work/after.log" 2>&1 ||
    { cat "$work/after.log" >&2; fail "the restarted service does not answer well"; }
kill -TERM "$svc_pid"
wait "$svc_pid"
status=$?
svc_pid=""
[ $status -eq 0 ] || fail "the service did not stop cleanly on SIGTERM (exit $status)"
verify "at the end: accepted writes are missing or the store is damaged"
echo "kill_test: $kills kills (seed $seed), $scores accepted scores, all kept: $(tail -n 1 "$work/verify.log")"
