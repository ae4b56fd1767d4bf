# One account sends SESSIONS whole removal requests of MB megabytes at once (they wait in the spool
# for their turn to be read back and parsed) while ACCOUNTS other accounts trickle requests of
# TRICKLE_MB megabytes that need the spool's room: the waiting account, most beyond its part, has
# its messages refused while they wait or are read back.
A=$(dirname "$SCENARIO")
PY=/usr/bin/python3
"$AC" user whole wholepass plain > /dev/null
for a in $(seq ${ACCOUNTS:-20}); do "$AC" user hold$a holdpass plain > /dev/null; done
echo "before: $(sample)"
$PY $A/dense_requests.py whole wholepass ${SESSIONS:-5} removals ${MB:-100} 9 > $W/whole.txt 2>&1 &
WHOLE=$!
sleep ${DELAY:-3}
PIDS=""
for a in $(seq ${ACCOUNTS:-20}); do
  $PY $A/trickle_spool.py hold$a holdpass 1 ${TRICKLE_MB:-95} ${HOLD:-40} 20 $((20 + a)) > $W/tricklers$a.txt &
  PIDS="$PIDS $!"
done
wait $WHOLE; cat $W/whole.txt
echo "whole answered: $(sample)"
wait $PIDS
cat $W/tricklers*.txt | sed 's/ [0-9]*: /: /' | sort | uniq -c
echo "after: $(sample) spool_files=$(ls -l /proc/$(server_pid)/fd | grep -c 'deleted')"
sleep 15; echo "15 s later: $(sample) spool_files=$(ls -l /proc/$(server_pid)/fd | grep -c deleted)"; ls -l /proc/$(server_pid)/fd | awk "{print \$NF}" | sed "s/[0-9]\+/N/g" | sort | uniq -c
