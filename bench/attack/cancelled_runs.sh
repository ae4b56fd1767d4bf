# At the smallest request budget (64 MiB: kept lists 32 MiB, 16 MiB an account), one session of an
# account uploads a folder of FILES files ROUNDS times, each cancelled once running, and then once
# more to its end; the server restarts with the budget first.
kill -TERM $SERVER; wait $SERVER 2>/dev/null
CONFIG=$W/etc/Pemvara/Vantorel/vantorel.config
sed -i 's|<connection/>|<connection/>\n    <requests memory="'${MEMORY:-67108864}'"/>|' $CONFIG
"$BUILD/Vantoreld" >> "$W/vantoreld.log" 2>&1 &
SERVER=$!
for i in $(seq 100); do (echo > /dev/tcp/127.0.0.1/30303) 2>/dev/null && break; sleep 0.2; done; sleep 1
grep "kept by transfers\|Requests in flight" $W/vantoreld.log | tail -2 | cut -c22-
"$AC" user vic vicpass plain > /dev/null
mkdir -p $W/up/files; /usr/bin/python3 -c "
import os
for i in range(${FILES:-20000}): open('$W/up/files/file-with-a-name-of-some-length-%d' % i, 'w').write('x' * 100)"
"$AC" --user vic --password vicpass cancelrepeat $W/up/files S dest ${ROUNDS:-5}
echo "$(sample)"
grep "refused" $W/vantoreld.log | cut -c22-300 | sort | uniq -c | head -5
