# ACCOUNTS accounts send bursts of large requests (16 sessions each, MB megabytes each, ROUNDS times)
# while another account runs upload after download of 2,000 files, ten times.
A=$(dirname "$SCENARIO")
PY=/usr/bin/python3
"$AC" user vic vicpass plain > /dev/null
for a in $(seq ${ACCOUNTS:-2}); do "$AC" user burst$a burstpass plain > /dev/null; done
mkdir -p $W/up/files; for i in $(seq 2000); do echo $i > $W/up/files/f$i; done
( while kill -0 $(server_pid) 2>/dev/null; do awk '/VmRSS/{print $2}' /proc/$(server_pid)/status >> $W/rss.txt; sleep 0.1; done ) &
PIDS=""
for a in $(seq ${ACCOUNTS:-2}); do
  ( for r in $(seq ${ROUNDS:-3}); do $PY $A/dense_requests.py burst$a burstpass 16 paths ${MB:-100} $((40 + a)); done ) > $W/burst$a.txt 2>&1 &
  PIDS="$PIDS $!"
done
for i in $(seq 10); do
  "$AC" --user vic --password vicpass upload $W/up/files S round$i
  rm -rf $W/down$i; "$AC" --user vic --password vicpass download S round$i/files $W/down$i
done
wait $PIDS
cat $W/burst*.txt | sort | uniq -c
echo "peak_rss_kib=$(sort -n $W/rss.txt | tail -1) $(sample)"
