# Sixteen sessions of one account each send a dense request of every KIND at once while the server's
# peak memory is watched and another account lists a small folder.
A=$(dirname "$SCENARIO")
PY=/usr/bin/python3
"$AC" user vic vicpass plain > /dev/null; "$AC" user dense densepass plain > /dev/null
( while kill -0 $(server_pid) 2>/dev/null; do awk '/VmRSS/{print $2}' /proc/$(server_pid)/status >> $W/rss.txt; sleep 0.05; done ) &
for kind in ${KINDS:-empty attrs text escapes nested}; do
  : > $W/rss.txt
  $PY $A/dense_requests.py dense densepass ${SESSIONS:-16} $kind ${MB:-40}
  echo "   peak_rss_kib=$(sort -n $W/rss.txt | tail -1) $(sample)"
  "$AC" --user vic --password vicpass list S . 2>&1 | head -1
done
