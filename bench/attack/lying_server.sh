# The real client against a server that lies (lying_server.py with lies.py): for each lie of the file
# LIES (one a line; the defaults below otherwise) a download of "top" (or, with LISTING=1, a listing)
# into a folder of its own that holds a link a local user planted; prints what the client said, its
# peak memory, and what the folder holds afterwards.
A=$(dirname "$SCENARIO")
openssl req -x509 -newkey rsa:2048 -nodes -keyout $W/relay-key.pem -out $W/relay-cert.pem -days 1 -subj /CN=liar 2>/dev/null
mkdir -p $SHARE/top/sub $W/out
echo hello > $SHARE/top/a.txt; echo world > $SHARE/top/sub/b.txt
if [ -z "${LIES:-}" ]; then
  LIES=$W/lies.txt
  printf '%s\n' none 'name:..%2F..%2Fescape.txt' 'name:%2Ftmp%2Fabs.txt' 'name:top%2Flink%2Fthrough.txt' 'name:top%2Flink' \
    'name:top%5C..%5C..%5Cbs.txt' 'name:top%2F%00nul' 'size:-1' 'size:1' 'time:-9223372036854775808' \
    'time:9223372036854775807' 'perm:3583' file-then-folder folder-over-file same-twice 'many:400000' \
    'manydirs:300000' 'deepdir:2100' > $LIES
fi
n=0
while IFS= read -r LIE; do
  export LIE; n=$((n+1)); D=$W/out/dl$n
  mkdir -p $D/top; ln -s $W/out/victim$n $D/top/link
  /usr/bin/python3 $A/lying_server.py 30403 30303 $W/relay-cert.pem $W/relay-key.pem $A/lies.py $W/relay$n.log &
  RELAY=$!
  for i in $(seq 50); do (echo > /dev/tcp/127.0.0.1/30403) 2>/dev/null && break; sleep 0.1; done
  echo "== $n LIE=$LIE"
  /usr/bin/time -f "   client max_rss_kib=%M" timeout 120 "$AC" --port 30403 \
    $( [ -n "${LISTING:-}" ] && echo "list S top" || echo "download S top $D") 2>&1 | cut -c1-300
  find $D -mindepth 1 -printf '   %M %s %TY-%Tm-%Td %P\n' | grep -v ' top$' | head -8
  kill $RELAY; wait $RELAY 2>/dev/null
done < $LIES
echo "== outside the download folders:"; ls -la $W/out | grep -v ' dl[0-9]*$'
sample
