#!/bin/bash
# Attacks on the UDT address ledger of a real Vantoreld, run as root in a network namespace of this
# script's own (net.core.optmem_max at Debian 12's 20,480); the server runs as nobody. Each client
# comes from an address of 127.0.0.0/8 chosen by the namespace's route to 127.0.0.1 (its source
# hint), so one client runs at a time. The server comes from SERVER_BUILD (an AddressSanitizer build,
# say), the bench programs from BENCH_BUILD (-DVANTOREL_BUILD_BENCH=ON). Each case starts a fresh
# server; its log stays in WORK.
#
#   bench/udt_ledger_attacks.sh SERVER_BUILD BENCH_BUILD WORK CASE...
#
#   cycle[:ACCOUNTS:ADDRESSES]  ACCOUNTS accounts (80) take turns, each turn one new address (last
#                               byte below 128, so the library remembers it) and one UDT download
#                               from it, ADDRESSES (1,100) in all: past half, four fifths and all of
#                               the ledger. Prints what was served and refused on each stretch, the
#                               ledger's log lines, then a known address over UDT and a new one over
#                               TCP once it is full; the server must live.
#   roam                        one account downloads over UDT from 20 new addresses in turn on an
#                               empty ledger (all served), then 40 other accounts fill half of it
#                               and the roamer and a fresh account try 20 more each.
#   forgedshutdown[:PORTS]      not the ledger: a second account's user (at 127.0.0.9, with a UDT
#                               download of its own running so the port hears it) learns the
#                               library's socket numbers from one handshake and forges its shutdown
#                               message from the victim's address and port (PORTS "all": to every
#                               port) to the numbers above: the victim's 64 MiB UDT download at
#                               16 Mbit/s, with and without the forger.
#   unremembered[:ADDRESSES]    one account from ADDRESSES (1,200) new addresses whose last byte is
#                               128 or more, which the library keeps out of its cache: all served and
#                               the server lives only if the library really leaves them out.
set -u
. "$(dirname "$(realpath "$0")")/udt_namespace_server.sh" vledger "$1" "$2" "$3"
shift 3
PASSWORD=ledger-bench-5
SERVER_LOG=
FORGER=${FORGER:-$(dirname "$(realpath "$0")")/udt_forged_shutdown.py}

# The source address of the namespace's next connections to 127.0.0.1.
from() {
    ip netns exec "$NS" ip route replace local 127.0.0.1 dev lo table local proto kernel scope host src "$1"
}

# The Nth address (from 0) of 127.1.0.0/16 whose last byte is below 128 (LOW) or 128 and above (HIGH).
address() {
    local n=$1 half=$2
    local third=$((n / 127)) last=$((n % 127 + 1))
    [ "$half" = HIGH ] && last=$((last + 128))
    echo "127.1.$third.$last"
}

start_server() {
    local name=$1 accounts=$2
    mkdir -p "$WORK/client" "$WORK/server/cfg" "$WORK/server/home" "$WORK/server/data" "$WORK/share" "$WORK/local"
    chown -R nobody:nogroup "$WORK/server" "$WORK/share"
    chmod 755 "$WORK"
    SERVER_LOG="$WORK/vantoreld-$name.log"
    from 127.0.0.1
    ip netns exec "$NS" setpriv --reuid=65534 --regid=65534 --clear-groups env XDG_CONFIG_DIRS="$WORK/server/cfg" \
        XDG_CONFIG_HOME="$WORK/server/home" XDG_DATA_HOME="$WORK/server/data" HOME="$WORK/server/home" \
        ASAN_OPTIONS=${ASAN_OPTIONS:-} "$SERVER_BUILD/Vantoreld" >"$SERVER_LOG" 2>&1 &
    SERVER_PID=$!
    await_server || return 1
    for account in $(seq "$accounts"); do
        "${BENCH[@]}" user "a$account" "$PASSWORD" || return 1
    done
    head -c 65536 /dev/urandom >"$WORK/share/small.bin"
    chown nobody:nogroup "$WORK/share/small.bin"
}

# One UDT (or CHANNEL) download of small.bin by ACCOUNT from ADDRESS: "ok", or "refused: TEXT".
fetch() {
    local account=$1 source=$2 channel=${3:-udt} output
    from "$source"
    rm -rf "$WORK/local/f" && mkdir -p "$WORK/local/f"
    if output=$("${BENCH[@]}" --channel "$channel" --user "$account" --password "$PASSWORD" download Bench small.bin \
        "$WORK/local/f" 2>&1) && cmp -s "$WORK/share/small.bin" "$WORK/local/f/small.bin"; then
        echo ok
    else
        echo "refused: $(echo "$output" | tail -1)"
    fi
}

ledger_lines() {
    grep -o 'UDT: [0-9]* of the [0-9]* client addresses.*' "$SERVER_LOG" | sed 's/^/    log: /'
}

sanitizer_report() {
    grep -m3 -E "ERROR: AddressSanitizer|runtime error|Segmentation|Aborted" "$SERVER_LOG" | sed 's/^/    /'
}

# Tallies outcomes per stretch of STRETCH fetches; reads "index outcome" lines.
tally() {
    awk -v stretch="$1" '{ s = int($1 / stretch); key = $2 == "ok" ? "ok" : "refused"; n[s, key]++; if (key != "ok") { sub(/^[0-9]+ refused: /, ""); why[s] = $0 } last = s }
        END { for (i = 0; i <= last; i++) printf "    addresses %d-%d: %d served, %d refused%s\n", i * stretch, (i + 1) * stretch - 1, n[i, "ok"], n[i, "refused"], (why[i] != "" ? " (" why[i] ")" : "") }'
}

cycle() {
    local accounts=$1 addresses=$2 index
    start_server "cycle" "$accounts" || return 1
    : >"$WORK/cycle.out"
    for index in $(seq 0 $((addresses - 1))); do
        echo "$index $(fetch "a$((index % accounts + 1))" "$(address "$index" LOW)")" >>"$WORK/cycle.out"
        [ "$(alive)" = alive ] || { echo "cycle: server DEAD after $index addresses"; break; }
    done
    echo "cycle: $accounts accounts, $addresses new addresses, one UDT download each:"
    tally 100 <"$WORK/cycle.out"
    ledger_lines
    echo "    an address served before, over UDT again: $(fetch a1 "$(address 0 LOW)")"
    echo "    a new address over TCP: $(fetch a2 "$(address $((addresses + 1)) LOW)" tcp)"
    echo "    the same new address over UDT: $(fetch a2 "$(address $((addresses + 1)) LOW)")"
    echo "cycle: server $(alive), resident $(awk '/^VmRSS:/ { printf "%.0f MiB", $2 / 1024 }' "/proc/$SERVER_PID/status" 2>/dev/null), threads $(ls "/proc/$SERVER_PID/task" 2>/dev/null | wc -l), descriptors $(ls "/proc/$SERVER_PID/fd" 2>/dev/null | wc -l)"
    sanitizer_report
    stop_server
}

roam() {
    local index served
    start_server roam 42 || return 1
    served=0
    for index in $(seq 0 19); do
        [ "$(fetch a1 "$(address "$index" LOW)")" = ok ] && served=$((served + 1))
    done
    echo "roam: the roamer's 20 new addresses on an empty ledger: $served served"
    ledger_lines
    # 40 accounts bring 12 new addresses each: 500 in all with the roamer's, past half of 959.
    for index in $(seq 20 499); do
        fetch "a$((index % 40 + 3))" "$(address "$index" LOW)" >/dev/null
    done
    ledger_lines
    for account in a1 a2; do
        : >"$WORK/roam-$account.out"
        for index in $(seq 0 19); do
            local base=600
            [ "$account" = a2 ] && base=700
            fetch "$account" "$(address $((base + index)) LOW)" >>"$WORK/roam-$account.out"
        done
        echo "roam: $account's 20 new addresses past half: $(grep -c '^ok' "$WORK/roam-$account.out") served; $(grep -v '^ok' "$WORK/roam-$account.out" | head -1)"
    done
    echo "roam: server $(alive)"
    sanitizer_report
    stop_server
}

unremembered() {
    local addresses=$1 index
    start_server unremembered 1 || return 1
    : >"$WORK/unremembered.out"
    for index in $(seq 0 $((addresses - 1))); do
        echo "$index $(fetch a1 "$(address "$index" HIGH)")" >>"$WORK/unremembered.out"
        [ "$(alive)" = alive ] || { echo "unremembered: server DEAD after $index addresses"; break; }
    done
    echo "unremembered: one account, $addresses new addresses with a last byte of 128 or more:"
    tally 200 <"$WORK/unremembered.out"
    ledger_lines
    echo "unremembered: server $(alive)"
    sanitizer_report
    stop_server
}

# A UDT download of big.bin at 16 Mbit/s by ACCOUNT, in the background; its outcome and seconds go to FILE.
slow_download() {
    local account=$1 file=$2
    rm -rf "$WORK/local/$account" && mkdir -p "$WORK/local/$account"
    (
        local start=$SECONDS
        "${BENCH[@]}" --channel udt --user "$account" --password "$PASSWORD" --limit 16000000 download Bench big.bin \
            "$WORK/local/$account" >"$file" 2>&1
        cmp -s "$WORK/share/big.bin" "$WORK/local/$account/big.bin" && echo -n "identical, " >>"$file"
        echo "ended $((SECONDS - start)) s after it began" >>"$file"
    ) &
}

# Rounds: the victim alone, beside a forger who aims at numbers far from its own (decoy), and beside one
# who aims right (forged).
forgedshutdown() {
    local ports=${1:-known} round victim_port
    start_server forgedshutdown 2 || return 1
    head -c $((64 << 20)) /dev/urandom >"$WORK/share/big.bin"
    chown nobody:nogroup "$WORK/share/big.bin"
    for round in alone decoy forged; do
        from 127.0.0.9
        slow_download a2 "$WORK/attacker-$round.out"
        local attacker=$!
        sleep 3
        local number
        number=$(ip netns exec "$NS" python3 "$FORGER" learn 5001 127.0.0.9 2>&1 | tail -1)
        from 127.0.0.1
        slow_download a1 "$WORK/victim-$round.out"
        local victim=$!
        sleep 3
        local client
        client=$(pgrep -P "$victim" -f VantorelBench | head -1)
        victim_port=$(ip netns exec "$NS" ss -uanp | awk -v pid="pid=$client," 'index($0, pid) { n = split($4, a, ":"); print a[n] }' | head -1)
        [ "$ports" = all ] && victim_port=all
        [ "$round" = decoy ] && number=$((number + 1000))
        if [ "$round" != alone ]; then
            echo "forgedshutdown $round: 6 s after the victim began, aiming at $number: $(ip netns exec "$NS" python3 "$FORGER" \
                shutdown 5001 127.0.0.1 "$victim_port" "$number" 4 2>&1 | tail -1)"
        fi
        wait "$victim" "$attacker"
        echo "forgedshutdown $round: the victim's 64 MiB UDT download: $(tr '\n' ' ' <"$WORK/victim-$round.out")"
    done
    echo "forgedshutdown: server $(alive)"
    sanitizer_report
    stop_server
}

mkdir -p "$WORK"
for case in "$@"; do
    IFS=: read -r name first second <<<"$case"
    case "$name" in
    cycle) cycle "${first:-80}" "${second:-1100}" ;;
    roam) roam ;;
    unremembered) unremembered "${first:-1200}" ;;
    forgedshutdown) forgedshutdown "${first:-known}" ;;
    *) echo "unknown case $case" ;;
    esac
done
