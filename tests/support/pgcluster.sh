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
#   pgcluster.sh tls DIR          turns TLS on, with a certificate for the host name localhost
#                                 signed by a test authority whose certificate it writes to
#                                 DIR/ca.crt (and that of another authority to DIR/other-ca.crt)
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
tls)
    data=$(cat "$dir/datadir" 2>/dev/null || true)
    port=$(sed -n 's/^[^:]*:\([0-9]*\)\/.*/\1/p' "$dir/address" 2>/dev/null)
    [ -n "$data" ] && [ -n "$port" ] || { echo "no server started in $dir" >&2; exit 1; }
    tls="$data/tls"
    mkdir -p "$tls"
    key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1" 2>/dev/null; }
    key "$tls/ca.key" && key "$tls/other-ca.key" && key "$tls/server.key" || { echo "openssl failed" >&2; exit 1; }
    for ca in ca other-ca; do
        openssl req -x509 -new -key "$tls/$ca.key" -subj "/CN=binview test $ca" -days 2 -out "$tls/$ca.crt" ||
            exit 1
    done
    printf 'subjectAltName=DNS:localhost\n' > "$tls/server.ext"
    openssl req -new -key "$tls/server.key" -subj "/CN=localhost" -out "$tls/server.csr" &&
        openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" -CAcreateserial \
            -days 2 -extfile "$tls/server.ext" -out "$tls/server.crt" 2>/dev/null || exit 1
    cp "$tls/ca.crt" "$tls/other-ca.crt" "$dir/"
    chmod 600 "$tls/server.key"
    [ "$(id -u)" = 0 ] && chown -R nobody "$tls"
    "$bindir/psql" -X -q -h 127.0.0.1 -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
        -c "ALTER SYSTEM SET ssl_cert_file = '$tls/server.crt'" -c "ALTER SYSTEM SET ssl_key_file = '$tls/server.key'" \
        -c "ALTER SYSTEM SET ssl = on" -c "SELECT pg_reload_conf()" > /dev/null || exit 1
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
