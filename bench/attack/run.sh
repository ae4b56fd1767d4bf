#!/bin/bash
# Runs a scenario against a real Vantoreld started as an unprivileged user in network and user
# namespaces of its own (loopback only), its folders in a scratch folder.
#   bench/attack/run.sh (as root; the server runs as ATTACK_USER, vattack by default) BUILD_DIR SCRATCH SCENARIO [NOFILE]
# The scenario is a bash file sourced inside the namespace with: $AC (the attack client), $W (the
# scratch folder), $SHARE (a folder the share "S" points at), server_pid, sample (prints the server's
# resident memory, descriptors and threads) and alive. The server's log is $W/vantoreld.log.
# NOFILE raises the descriptor limit first (as a service manager would: 524288).
set -u
BUILD=$(realpath "$1"); W=$2; SCENARIO=$(realpath "$3"); NOFILE=${4:-}
USER_NAME=${ATTACK_USER:-vattack}
rm -rf "$W"; mkdir -p "$W"/etc "$W"/home "$W"/share "$W"/local
chown -R "$USER_NAME": "$W"
[ -n "$NOFILE" ] && prlimit --pid $$ --nofile="$NOFILE":"$NOFILE"
exec runuser -u "$USER_NAME" -- unshare -rn bash -c '
set -u
ip link set lo up
[ -n "${OPTMEM_MAX:-}" ] && { sysctl -qw net.core.optmem_max=$OPTMEM_MAX || echo "optmem_max not set"; }
export BUILD='"$BUILD"' W='"$W"' SCENARIO='"$SCENARIO"'
export XDG_CONFIG_DIRS=$W/etc XDG_CONFIG_HOME=$W/home
export AC="$BUILD/bench/AttackClient"
export SHARE=$W/share
"$BUILD/Vantoreld" > "$W/vantoreld.log" 2>&1 &
SERVER=$!
server_pid() { echo $SERVER; }
alive() { kill -0 $SERVER 2>/dev/null && echo "server alive" || { echo "SERVER DEAD"; wait $SERVER; echo "exit=$?"; }; }
sample() { [ -d /proc/$SERVER ] && echo "rss_kib=$(awk "/VmRSS/{print \$2}" /proc/$SERVER/status) hwm_kib=$(awk "/VmHWM/{print \$2}" /proc/$SERVER/status) fds=$(ls /proc/$SERVER/fd | wc -l) threads=$(ls /proc/$SERVER/task | wc -l)"; }
for i in $(seq 1 300); do "$AC" capacity x >/dev/null 2>&1; (echo > /dev/tcp/127.0.0.1/30303) 2>/dev/null && break; sleep 0.2; done
sleep 1
"$AC" share S "$SHARE"
source "$SCENARIO"
alive
kill -TERM $SERVER 2>/dev/null; wait $SERVER 2>/dev/null
'
