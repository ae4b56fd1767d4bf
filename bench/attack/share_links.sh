# A local user who owns the folder above the share swaps its root for links (to "/" and to a folder
# outside), then a folder inside it, while another account lists, downloads, uploads, renames and removes;
# prints any byte served from or written outside the share.
# The share S lies at $SHARE, whose parent $W this (local) user owns.
OUT=$W/outside; mkdir -p $OUT/sub; echo "outside secret" > $OUT/secret.txt; echo "x" > $OUT/sub/only-outside.txt
cp $OUT/secret.txt $OUT/secret.orig
mkdir -p $SHARE/d; echo inside > $SHARE/d/in.txt
head -c 50000000 /dev/urandom > $W/local/big.bin
echo small > $W/local/small.txt
"$AC" user bob bobpass1 plain
B="--user bob --password bobpass1"
echo "== 1. root swapped for a link (to / and to the outside folder), in a loop, while bob works"
( for i in $(seq 1 400); do mv -T $SHARE $W/share.real 2>/dev/null; ln -sfn $([ $((i%2)) = 0 ] && echo / || echo $OUT) $SHARE; sleep 0.01; rm -f $SHARE; mv -T $W/share.real $SHARE; sleep 0.01; done ) &
SWAP=$!
for i in $(seq 1 25); do
  "$AC" $B list S "" | head -3 | grep -q "list entries" || echo "list refused"
  "$AC" $B list S "" | grep -E "only-outside|etc|sub |secret|passwd" && echo "LEAK list"
  "$AC" $B list S "sub" | grep -q "only-outside" && echo "LEAK list sub"
  mkdir -p $W/local/dl$i; "$AC" $B download S etc/passwd $W/local/dl$i >/dev/null 2>&1; "$AC" $B download S secret.txt $W/local/dl$i >/dev/null 2>&1
  "$AC" $B upload $W/local/small.txt S "" >/dev/null 2>&1
done
wait $SWAP
[ -L $SHARE ] && rm -f $SHARE && mv -T $W/share.real $SHARE
echo "downloaded files: $(find $W/local/dl* -type f | xargs -r ls -la)"
find $OUT / -maxdepth 1 -name small.txt 2>/dev/null | sed 's/^/WRITTEN OUTSIDE: /'
cmp $OUT/secret.txt $OUT/secret.orig && echo "outside untouched"
"$AC" $B list S "" | head -3; grep -c "refused\|moved\|replaced" $W/vantoreld.log
"$AC" share S "$SHARE"; "$AC" $B upload $W/local/small.txt S d; mkdir -p $W/local/ok; "$AC" $B download S d/in.txt $W/local/ok; rm -f $SHARE/d/small.txt
echo "== 2. a folder inside the share swapped for a link to outside during uploads/downloads/rename/remove"
( for i in $(seq 1 600); do mv -T $SHARE/d $SHARE/d.real 2>/dev/null; ln -sfn $OUT $SHARE/d; sleep 0.005; rm -f $SHARE/d; mv -T $SHARE/d.real $SHARE/d 2>/dev/null; sleep 0.005; done ) &
SWAP=$!
for i in $(seq 1 20); do
  "$AC" $B upload $W/local/small.txt S d >/dev/null 2>&1
  mkdir -p $W/local/dd$i; "$AC" $B download S d/secret.txt $W/local/dd$i >/dev/null 2>&1
  "$AC" $B download S d $W/local/dd$i >/dev/null 2>&1
  "$AC" $B rename S d/secret.txt d/renamed.txt >/dev/null 2>&1
  "$AC" $B remove S d/only-outside.txt d/sub >/dev/null 2>&1
  "$AC" $B mkdir S d/newdir >/dev/null 2>&1
done
wait $SWAP
[ -L $SHARE/d ] && rm -f $SHARE/d && mv -T $SHARE/d.real $SHARE/d
echo "outside now:"; ls -la $OUT $OUT/sub 2>&1 | sed 's/^/   /'
cmp $OUT/secret.txt $OUT/secret.orig && echo "outside secret untouched"
echo "fetched from d: $(find $W/local/dd* -type f -printf '%P ' )"
grep -rl "outside secret" $W/local/dd* && echo "LEAK: outside secret downloaded"
sample
