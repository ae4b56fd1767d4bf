# At the smallest request budget, CANCELLERS sessions of one account each cancel ROUNDS uploads of
# FILES files once running (and then run one to its end) while BURSTS accounts send bursts of large
# removal requests (16 sessions, MB megabytes each); then, from new sessions, that account and
# another upload the folder and download it in the same session: every ended run must have let its
# list go. The server restarts with the budget first.
A=$(dirname "$SCENARIO")
PY=/usr/bin/python3
kill -TERM $SERVER; wait $SERVER 2>/dev/null
CONFIG=$W/etc/Pemvara/Vantorel/vantorel.config
sed -i 's|<connection/>|<connection/>\n    <requests memory="'${MEMORY:-67108864}'"/>|' $CONFIG
"$BUILD/Vantoreld" >> "$W/vantoreld.log" 2>&1 &
SERVER=$!
for i in $(seq 100); do (echo > /dev/tcp/127.0.0.1/30303) 2>/dev/null && break; sleep 0.2; done; sleep 1
grep "kept by transfers\|Requests in flight" $W/vantoreld.log | tail -2 | cut -c22-
"$AC" user vic vicpass plain > /dev/null; "$AC" user other otherpass plain > /dev/null
for b in $(seq ${BURSTS:-2}); do "$AC" user burst$b burstpass plain > /dev/null; done
mkdir -p $W/up/files; $PY -c "
for i in range(${FILES:-20000}): open('$W/up/files/file-with-a-name-of-some-length-%d' % i, 'w').write('x' * 100)"
( while kill -0 $SERVER 2>/dev/null; do awk '/VmRSS/{print $2}' /proc/$SERVER/status >> $W/rss.txt; sleep 0.1; done ) &
echo "before: $(sample)"
PIDS=""
for b in $(seq ${BURSTS:-2}); do
  ( for r in $(seq ${BURST_ROUNDS:-3}); do $PY $A/dense_requests.py burst$b burstpass 16 removals ${MB:-40} $((40 + b)); done ) > $W/burst$b.txt 2>&1 &
  PIDS="$PIDS $!"
done
for c in $(seq ${CANCELLERS:-3}); do
  "$AC" --user vic --password vicpass cancelrepeat $W/up/files S dest$c ${ROUNDS:-8} > $W/cancel$c.txt 2>&1 &
  PIDS="$PIDS $!"
done
wait $PIDS
cat $W/burst*.txt | sort | uniq -c
cat $W/cancel*.txt | sed 's/[0-9.]* s$//; s/seconds=[0-9.]*//; s/round [0-9]*/round N/' | sort | uniq -c
echo "after the runs: peak_rss_kib=$(sort -n $W/rss.txt | tail -1) $(sample)"
for u in vic:vicpass other:otherpass; do
  "$AC" --user ${u%%:*} --password ${u##*:} upload $W/up/files S again-${u%%:*} 2>&1 | tail -1
done
rm -rf $W/down; "$AC" --user vic --password vicpass download S again-vic/files $W/down 2>&1 | tail -1
ls $W/down/files 2>/dev/null | wc -l
grep "refused" $W/vantoreld.log | cut -c22-300 | sed 's/[0-9a-f-]\{36\}//g' | sort | uniq -c | sort -rn | head -6
grep -c "ERROR: AddressSanitizer\|LeakSanitizer" $W/vantoreld.log
