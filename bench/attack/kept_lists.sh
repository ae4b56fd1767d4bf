# ACCOUNTS accounts each prepare uploads of ENTRIES files in 16 sessions (ROUNDS each, never
# started) and stay logged in; then another account prepares an upload of VICTIM_ENTRIES files,
# and one of its sessions runs transfer after transfer of a real folder.
A=$(dirname "$SCENARIO")
PY=/usr/bin/python3
ACCOUNTS=${ACCOUNTS:-2}
"$AC" user vic vicpass plain > /dev/null
for a in $(seq $ACCOUNTS); do "$AC" user keep$a keeppass plain > /dev/null; done
mkdir -p $W/up/files; for i in $(seq 2000); do echo $i > $W/up/files/f$i; done
echo "before: $(sample)"
PIDS=""
for a in $(seq $ACCOUNTS); do
  $PY $A/kept_lists.py keep$a keeppass 16 ${ENTRIES:-30000} ${ROUNDS:-3} ${HOLD:-120} $((30 + a)) > $W/keep$a.txt &
  PIDS="$PIDS $!"
done
sleep ${SETTLE:-60}
echo "held: $(sample)"; grep -i "kept\|keeps" $W/vantoreld.log | cut -c1-250 | sort | uniq -c | head -5
$PY $A/kept_lists.py vic vicpass 1 ${VICTIM_ENTRIES:-30000} 1 0 50
"$AC" --user vic --password vicpass upload $W/up/files S during
"$AC" --user vic --password vicpass download S during $W/down
wait $PIDS
cat $W/keep*.txt
echo "after: $(sample)"
$PY $A/kept_lists.py vic vicpass 1 ${VICTIM_ENTRIES:-30000} 1 0 50
