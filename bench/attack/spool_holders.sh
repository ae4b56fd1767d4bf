# ACCOUNTS accounts hold the request spool with SESSIONS sessions each that send MB megabytes of a
# request and then a byte every 30 s for HOLD seconds; meanwhile another account uploads a folder
# of 3,000 files (a request larger than what waits in memory) and lists a small folder.
A=$(dirname "$SCENARIO")
PY=/usr/bin/python3
ACCOUNTS=${ACCOUNTS:-4}
"$AC" user vic vicpass plain > /dev/null
for a in $(seq $ACCOUNTS); do "$AC" user hold$a holdpass plain > /dev/null; done
mkdir -p $W/up/files; for i in $(seq 3000); do : > $W/up/files/file-with-a-longer-name-$i; done
echo "before: $(sample)"
"$AC" --user vic --password vicpass upload $W/up/files S before
PIDS=""
for a in $(seq $ACCOUNTS); do
  $PY $A/trickle_spool.py hold$a holdpass ${SESSIONS:-4} ${MB:-130} ${HOLD:-150} 30 $((20 + a)) > $W/tricklers$a.txt &
  PIDS="$PIDS $!"
done
sleep 45
for i in 1 2 3 4; do
  echo "t+$((30 + 20 * i)) s: $(sample) spool_files=$(ls -l /proc/$(server_pid)/fd | grep -c O_TMPFILE\\\|'(deleted)')"
  "$AC" --user vic --password vicpass upload $W/up/files S during$i
  "$AC" --user vic --password vicpass list S before | head -1
  sleep 15
done
wait $PIDS
cat $W/tricklers*.txt | sed 's/ [0-9]*: /: /' | sort | uniq -c
echo "after: $(sample)"
"$AC" --user vic --password vicpass upload $W/up/files S after
grep -v "above share" $W/vantoreld.log | cut -c22-300 | sort | uniq -c | sort -rn | head -8
