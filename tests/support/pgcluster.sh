#!/bin/sh
# A throwaway PostgreSQL cluster for the tests: loopback only, trust authentication, its data in
# a temporary folder of its own, run by an unprivileged user (the server refuses to run as root).
#
#   pgcluster.sh start DIR PORT [TRIES]
#                                 creates the cluster (or starts the one DIR names again) and
#                                 writes DIR/address: 127.0.0.1:PORT/postgres; with TRIES, the
#                                 next ports are tried in turn while the port is taken
#   pgcluster.sh pause DIR        stops the server, keeping its data
#   pgcluster.sh stop DIR         stops the server and removes its data
#
# A start that cannot be made writes the reason to DIR/unavailable and still exits 0: the tests
# that need the server then skip with that reason.
set -u

cmd=${1:-}
dir=${2:-}
port=${3:-}
tries=${4:-1}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|pause|stop DIR [PORT]" >&2; exit 2; }

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

# As root, the server runs as nobody. Where nobody cannot pass through the folders above the
# server's programs (a fresh system root made with mode 0700), it keeps only the right to pass
# through and read folders, nothing else of root's.
as_owner() {
    if [ "$(id -u)" != 0 ]; then
        "$@"
    elif runuser -u nobody -- test -x "$bindir/initdb" 2>/dev/null; then
        runuser -u nobody -- "$@"
    else
        setpriv --securebits=+no_setuid_fixup --reuid=nobody --regid=nogroup --clear-groups \
            --inh-caps=+dac_read_search --ambient-caps=+dac_read_search -- "$@"
    fi
}

unavailable() {
    echo "$1" > "$dir/unavailable"
    rm -f "$dir/address"
    echo "PostgreSQL test server not started: $1"
    exit 0
}

case "$cmd" in
start)
    [ -n "$port" ] || { echo "start needs a port" >&2; exit 2; }
    mkdir -p "$dir"
    rm -f "$dir/unavailable"
    [ -n "$bindir" ] && [ -x "$bindir/initdb" ] || unavailable "no PostgreSQL server installed (make deps installs it)"
    data=$(cat "$dir/datadir" 2>/dev/null || true)
    if [ -z "$data" ] || [ ! -d "$data/data" ]; then
        data=$(mktemp -d /tmp/binview-pg.XXXXXX) || unavailable "no temporary folder"
        echo "$data" > "$dir/datadir"
        [ "$(id -u)" = 0 ] && chown nobody "$data"
        chmod 700 "$data"
        as_owner "$bindir/initdb" -D "$data/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 \
            > "$data/initdb.log" 2>&1 || unavailable "initdb failed: $(tail -n 3 "$data/initdb.log" | tr '\n' ' ')"
    fi
    last=$((port + tries - 1))
    while :; do
        as_owner "$bindir/pg_ctl" -D "$data/data" -l "$data/server.log" -w -t 30 \
            -o "-p $port -k $data -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start \
            > "$data/pg_ctl.log" 2>&1 && break
        [ "$port" -lt "$last" ] ||
            unavailable "the server did not start on 127.0.0.1:$port: $(tail -n 3 "$data/server.log" 2>/dev/null | tr '\n' ' ')"
        port=$((port + 1))
    done
    echo "127.0.0.1:$port/postgres" > "$dir/address"
    echo "PostgreSQL test server on 127.0.0.1:$port (data in $data)"
    ;;
pause|stop)
    data=$(cat "$dir/datadir" 2>/dev/null || true)
    if [ -n "$data" ] && [ -d "$data/data" ] && [ -n "$bindir" ]; then
        as_owner "$bindir/pg_ctl" -D "$data/data" -m immediate -w stop > /dev/null 2>&1 || true
    fi
    if [ "$cmd" = stop ]; then
        [ -n "$data" ] && case "$data" in /tmp/binview-pg.*) rm -rf "$data" ;; esac
        rm -f "$dir/datadir" "$dir/address"
    fi
    ;;
*)
    echo "unknown command $cmd" >&2
    exit 2
    ;;
esac
