#!/bin/bash
# Attacks on the UDT data port of a real Vantoreld, run as root in a network namespace of this script's
# own with net.core.optmem_max at Debian 12's 20,480 (the held port's filters count against it). The
# server comes from SERVER_BUILD (an AddressSanitizer build, say), the bench programs from BENCH_BUILD
# (-DVANTOREL_BUILD_BENCH=ON). Each case starts a fresh server; its log stays in WORK.
#
#   bench/udt_port_attacks.sh SERVER_BUILD BENCH_BUILD WORK CASE...
#
#   peerflood[:RUNS]  650 first requests a second from 2,000 addresses for 100 s while a user makes 10
#                     rounds of a 16 MiB UDT upload and its download, 3 s apart; byte-identical, server alive
#   freshflood        four 64 MiB UDT transfers alone, then during 10,000 requests a second from fresh
#                     addresses for 30 s: the seconds of each
#   holders           four accounts holding 16 UDT connections each while a fifth uploads over UDT
#   memory            the same four accounts parking packets: the server's memory before and after
set -u
. "$(dirname "$(realpath "$0")")/udt_namespace_server.sh" vudt "$1" "$2" "$3"
shift 3
PASSWORD=attack-bench-5

start_server() {
    local name=$1
    # The server keeps its certificate from case to case, and the clients theirs from a run before.
    mkdir -p "$WORK/client"
    mkdir -p "$WORK/server/cfg" "$WORK/server/home" "$WORK/server/data" "$WORK/share" "$WORK/local"
    ip netns exec "$NS" env XDG_CONFIG_DIRS="$WORK/server/cfg" XDG_CONFIG_HOME="$WORK/server/home" \
        XDG_DATA_HOME="$WORK/server/data" ASAN_OPTIONS=${ASAN_OPTIONS:-} "$SERVER_BUILD/Vantoreld" \
        >"$WORK/vantoreld-$name.log" 2>&1 &
    SERVER_PID=$!
    await_server || return 1
    for account in user p1 p2 p3 p4 p5; do
        "${BENCH[@]}" user "$account" "$PASSWORD" || return 1
    done
}

resident_mib() {
    awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$SERVER_PID/status"
}

# A UDT transfer of the account "user": prints its seconds, or "failed: TEXT".
transfer() {
    local output
    if output=$("${BENCH[@]}" --channel udt --user user --password "$PASSWORD" "$@" 2>&1); then
        echo "$output" | sed -n 's/.*seconds=\([0-9.]*\) .*/\1/p' | head -1
    else
        echo "failed: $(echo "$output" | tail -1)"
    fi
}

peerflood() {
    local runs=$1 run round identical
    head -c $((16 << 20)) /dev/urandom >"$WORK/d16.bin"
    for run in $(seq "$runs"); do
        start_server "peerflood-$run" || return 1
        ip netns exec "$NS" "$BENCH_BUILD/bench/UdtPeerFlood" at 5001 650 100 2000 2>/dev/null >"$WORK/flood.out" &
        local flood=$!
        identical=0
        for round in $(seq 10); do
            mkdir -p "$WORK/share/r$round"
            local up down
            up=$(transfer upload "$WORK/d16.bin" Bench "r$round")
            rm -rf "$WORK/local/r$round" && mkdir -p "$WORK/local/r$round"
            down=$(transfer download Bench "r$round/d16.bin" "$WORK/local/r$round")
            cmp -s "$WORK/d16.bin" "$WORK/share/r$round/d16.bin" && identical=$((identical + 1))
            cmp -s "$WORK/d16.bin" "$WORK/local/r$round/d16.bin" && identical=$((identical + 1))
            echo "  run $run round $round: up $up s, down $down s"
            sleep 3
        done
        wait "$flood"
        echo "peerflood run $run: $(cat "$WORK/flood.out"), $identical of 20 byte-identical, server $(alive)"
        grep -m3 -E "ERROR: AddressSanitizer|runtime error" "$WORK/vantoreld-peerflood-$run.log"
        stop_server
        rm -rf "$WORK/share"/r*
    done
}

freshflood() {
    head -c $((64 << 20)) /dev/urandom >"$WORK/d64.bin"
    start_server freshflood || return 1
    local phase index
    for phase in alone flood; do
        local flood=
        if [ "$phase" = flood ]; then
            ip netns exec "$NS" "$BENCH_BUILD/bench/UdtPeerFlood" at 5001 10000 30 2>/dev/null >"$WORK/flood.out" &
            flood=$!
            sleep 2
        fi
        local times=()
        for index in 1 2; do
            mkdir -p "$WORK/share/$phase$index"
            times+=("up $(transfer upload "$WORK/d64.bin" Bench "$phase$index")")
            rm -rf "$WORK/local/$phase$index" && mkdir -p "$WORK/local/$phase$index"
            times+=("down $(transfer download Bench "$phase$index/d64.bin" "$WORK/local/$phase$index")")
            cmp -s "$WORK/d64.bin" "$WORK/local/$phase$index/d64.bin" || times+=("(download differs)")
        done
        [ -n "$flood" ] && wait "$flood"
        echo "freshflood $phase: ${times[*]} ${flood:+$(cat "$WORK/flood.out")}"
    done
    echo "freshflood: server $(alive)"
    grep -m3 -E "ERROR: AddressSanitizer|runtime error" "$WORK/vantoreld-freshflood.log"
    stop_server
    rm -rf "$WORK/share"/alone* "$WORK/share"/flood*
}

# Four accounts' 16 sessions each start a parking UDT upload; prints their report.
parkers() {
    local seconds=$1
    truncate -s 128M "$WORK/big.bin"
    ip netns exec "$NS" "${CLIENT_ENV[@]}" "$BENCH_BUILD/bench/UdtAccountParkers" "$SERVER_PID" 127.0.0.1 127.0.0.2 5001 p1,p2,p3,p4 \
        "$PASSWORD" Bench "$WORK/big.bin" 16 "$seconds" 2>"$WORK/parkers.err"
}

holders() {
    start_server holders || return 1
    head -c $((16 << 20)) /dev/urandom >"$WORK/d16.bin"
    parkers 40 >"$WORK/parkers.out" &
    local parking=$!
    # Until the four accounts hold their connections (a generous bound).
    for _ in $(seq 240); do
        grep -q '^parking:' "$WORK/parkers.out" && break
        sleep 0.5
    done
    mkdir -p "$WORK/share/fifth"
    local output
    output=$("${BENCH[@]}" --channel udt --user p5 --password "$PASSWORD" upload "$WORK/d16.bin" Bench fifth 2>&1)
    echo "holders: the fifth account's upload: $(echo "$output" | tail -1)"
    cmp -s "$WORK/d16.bin" "$WORK/share/fifth/d16.bin" && echo "holders: its file arrived byte-identical"
    wait "$parking"
    echo "holders: $(cat "$WORK/parkers.out" | tr '\n' ' ')"
    echo "holders: server $(alive)"
    stop_server
}

memory() {
    start_server memory || return 1
    sleep 2
    echo "memory: idle $(resident_mib) MiB"
    echo "memory: $(parkers 10 | tr '\n' ' ')"
    echo "memory: server $(alive)"
    stop_server
}

mkdir -p "$WORK"
for case in "$@"; do
    case "$case" in
    peerflood*) peerflood "$(echo "$case" | sed -n 's/.*:\([0-9]*\)$/\1/p' | grep . || echo 5)" ;;
    freshflood) freshflood ;;
    holders) holders ;;
    memory) memory ;;
    *) echo "unknown case $case" ;;
    esac
done
