# Sessions of ACCOUNTS accounts (16 each) each ask for the listing of a folder of 200,000 names and
# read the answer a few KiB every 20 s (asking again while refused as busy), for HOLD seconds; after
# SETTLE seconds meanwhile another account asks for a
# listing of 100,000 entries again and again, and a small one. Run with
#   ACCOUNTS=3 bench/attack/run.sh BUILD SCRATCH bench/attack/slow_answer_readers.sh
A=$(dirname "$SCENARIO")
PY=/usr/bin/python3
ACCOUNTS=${ACCOUNTS:-3}
"$AC" user vic vicpass plain >/dev/null
for a in $(seq $ACCOUNTS); do "$AC" user mal$a malpass plain > /dev/null; done
$PY $A/make_wide.py $SHARE/big 200000 ${NAME_LENGTH:-20}
$PY $A/make_wide.py $SHARE/mid 100000 20
echo "before: $(sample)"
$PY $A/probe_listing.py vic vicpass S mid 1 0 127.0.0.3
PIDS=""
for a in $(seq $ACCOUNTS); do
  $PY $A/slow_readers.py mal$a malpass S big 16 ${HOLD:-150} 20 $((10 + a)) > $W/readers$a.txt &
  PIDS="$PIDS $!"
done
sleep ${SETTLE:-60}
echo "held: $(sample)"
$PY $A/probe_listing.py vic vicpass S mid 4 5 127.0.0.3 &
PIDS="$PIDS $!"
for i in 1 2 3 4 5; do sleep 15; echo "t+$((${SETTLE:-60} + 15 * i)) s: $(sample)"; "$AC" --user vic --password vicpass list S mid | head -1; done
wait $PIDS
for a in $(seq $ACCOUNTS); do sort $W/readers$a.txt | sed 's/ [0-9]*: /: /' | sort | uniq -c; done
echo "after: $(sample)"
grep -v "above share" $W/vantoreld.log | cut -c1-300 | sort -k3 | uniq -c -f2 | sort -rn | head -8
