#!/bin/bash
# Sourced by the UDT attack scripts, with a name for their namespace and their first three arguments:
#
#   . "$(dirname "$(realpath "$0")")/udt_namespace_server.sh" NAME "$1" "$2" "$3"
#
# Sets SERVER_BUILD, BENCH_BUILD, WORK (as full paths), NS (NAME and the script's process number) and
# BENCH (the bench program in the namespace, with the clients' own settings in WORK too); makes the
# network namespace with net.core.optmem_max at Debian 12's 20,480, which goes, with the server, when
# the script exits. The script starts its server in the namespace, sets SERVER_PID and calls
# await_server; stop_server and alive act on that server.
SERVER_BUILD=$(realpath "$2")
BENCH_BUILD=$(realpath "$3")
WORK=$(realpath -m "$4")
NS=$1$$
CLIENT_ENV=(env XDG_CONFIG_HOME="$WORK/client" XDG_CONFIG_DIRS="$WORK/client" XDG_DATA_HOME="$WORK/client")
BENCH=(ip netns exec "$NS" "${CLIENT_ENV[@]}" "$BENCH_BUILD/bench/VantorelBench")
SERVER_PID=

cleanup() {
    stop_server
    ip netns del "$NS" 2>/dev/null
}
trap cleanup EXIT
trap "exit 1" INT TERM

ip netns add "$NS" || exit 1
ip netns exec "$NS" ip link set lo up
ip netns exec "$NS" sysctl -qw net.core.optmem_max=20480 ||
    echo "optmem_max is not per namespace on this kernel: measured at $(cat /proc/sys/net/core/optmem_max)"

# Waits (30 s at most) until the server listens on its control port, then shares WORK/share as Bench.
await_server() {
    for _ in $(seq 150); do
        ip netns exec "$NS" ss -ltn | grep -q ':30303 ' && break
        sleep 0.2
    done
    "${BENCH[@]}" share Bench "$WORK/share"
}

stop_server() {
    [ -n "$SERVER_PID" ] || return
    kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
    # The library keeps the UDP port for seconds after the server closed it.
    sleep 6
    SERVER_PID=
}

alive() {
    kill -0 "$SERVER_PID" 2>/dev/null && echo alive || echo DEAD
}
