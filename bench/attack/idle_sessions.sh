# ACCOUNTS accounts hold SESSIONS idle sessions each; meanwhile another account logs in, lists and
# uploads a small folder.
A=$(dirname "$SCENARIO")
PY=/usr/bin/python3
"$AC" user vic vicpass plain > /dev/null
for a in $(seq ${ACCOUNTS:-8}); do "$AC" user idle$a idlepass plain > /dev/null; done
mkdir -p $W/up/f; echo x > $W/up/f/one
$PY $A/idle_sessions.py idle idlepass ${ACCOUNTS:-8} ${SESSIONS:-16} ${HOLD:-90} &
IDLE=$!
sleep 30
echo "held: $(sample)"
"$AC" --user vic --password vicpass list S .
"$AC" --user vic --password vicpass upload $W/up/f S during
sleep 70; echo "later: $(sample)"
"$AC" --user vic --password vicpass list S .
wait $IDLE
