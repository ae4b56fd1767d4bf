# ACCOUNTS accounts each hold the request spool with SESSIONS sessions from addresses of their own
# (MB megabytes of a removal request each, then a byte every 20 s for HOLD seconds); meanwhile an
# honest account sends a whole removal request of HONEST_MB megabytes again and again, and a small
# upload and listing, each answer and time printed.
A=$(dirname "$SCENARIO")
PY=/usr/bin/python3
ACCOUNTS=${ACCOUNTS:-5}
"$AC" user vic vicpass plain > /dev/null
for a in $(seq $ACCOUNTS); do "$AC" user hold$a holdpass plain > /dev/null; done
mkdir -p $W/up/small; for i in $(seq 20); do echo $i > $W/up/small/f$i; done
echo "before: $(sample)"
PIDS=""
for a in $(seq $ACCOUNTS); do
  $PY $A/trickle_spool.py hold$a holdpass ${SESSIONS:-2} ${MB:-200} ${HOLD:-100} 20 $((20 + a)) > $W/tricklers$a.txt &
  PIDS="$PIDS $!"
done
sleep ${SETTLE:-20}
for i in $(seq ${ROUNDS:-3}); do
  echo "round $i: $(sample) spool_files=$(ls -l /proc/$(server_pid)/fd | grep -c 'O_TMPFILE\|(deleted)')"
  $PY $A/dense_requests.py vic vicpass 1 removals ${HONEST_MB:-100} 9
  s=$(date +%s.%N); "$AC" --user vic --password vicpass upload $W/up/small S during$i > /dev/null 2>&1; echo "   small upload rc=$? $(echo "$(date +%s.%N) - $s" | bc) s"
  "$AC" --user vic --password vicpass list S during$i 2>&1 | head -1
done
wait $PIDS
cat $W/tricklers*.txt | sed 's/ [0-9]*: /: /' | sort | uniq -c
echo "after: $(sample) spool_files=$(ls -l /proc/$(server_pid)/fd | grep -c 'O_TMPFILE\|(deleted)')"
$PY $A/dense_requests.py vic vicpass 1 removals ${HONEST_MB:-100} 9
grep -i "refus\|spool" $W/vantoreld.log | cut -c22-200 | sed 's/[0-9a-f-]\{36\}//g' | sort | uniq -c | sort -rn | head -8
grep -c "ERROR: AddressSanitizer\|LeakSanitizer" $W/vantoreld.log
