# Uploads cut by killing the client, then: the partial file swapped for a link (symbolic, hard) to a file
# outside the share; two accounts resuming one name at once; the source edited before the resume.
# Compares what ends up under the final name and outside.
OUT=$W/outside; mkdir -p $OUT; head -c 3000000 /dev/urandom > $OUT/victim.bin; cp $OUT/victim.bin $OUT/victim.orig
head -c 1500000000 /dev/zero | tr '\0' 'v' > $W/local/big.bin
"$AC" user bob bobpass1 plain
B="--user bob --password bobpass1"
cut_upload() {  # cuts an upload of big.bin once its partial holds some bytes
  "$AC" $B upload $W/local/big.bin S "" > /dev/null 2>&1 & local C=$!
  for i in $(seq 1 2000); do s=$(stat -c %s $SHARE/big.bin.vantorel_part 2>/dev/null || echo 0); [ "$s" -gt 20000000 ] && break; sleep 0.005; done
  kill -9 $C; wait $C 2>/dev/null; sleep 1; echo "partial after cut: $(stat -c %s $SHARE/big.bin.vantorel_part 2>/dev/null)"
}
for kind in symlink hardlink; do
  echo "== partial swapped for a $kind to a file outside before the resume"
  rm -f $SHARE/big.bin*; cut_upload
  rm -f $SHARE/big.bin.vantorel_part
  if [ $kind = symlink ]; then ln -s $OUT/victim.bin $SHARE/big.bin.vantorel_part; else ln $OUT/victim.bin $SHARE/big.bin.vantorel_part; fi
  "$AC" $B upload $W/local/big.bin S ""
  cmp -s $OUT/victim.bin $OUT/victim.orig && echo "outside file untouched" || echo "OUTSIDE FILE CHANGED"
  [ -f $SHARE/big.bin ] && { cmp -s $SHARE/big.bin $W/local/big.bin && echo "final file whole and right" || echo "FINAL FILE WRONG ($(stat -c %s $SHARE/big.bin))"; }
  [ -L $SHARE/big.bin ] && echo "FINAL IS A LINK"
  echo "links of outside file: $(stat -c %h $OUT/victim.bin)"
done
echo "== two accounts uploading one name at once, after a cut (different bytes)"
head -c 1500000000 /dev/zero | tr '\0' 'w' > $W/local2.bin; mkdir -p $W/local2; mv $W/local2.bin $W/local2/big.bin
rm -f $SHARE/big.bin*; cut_upload
"$AC" $B upload $W/local/big.bin S "" & P1=$!
"$AC" upload $W/local2/big.bin S "" & P2=$!
wait $P1; wait $P2
if cmp -s $SHARE/big.bin $W/local/big.bin; then echo "final = bob's"; elif cmp -s $SHARE/big.bin $W/local2/big.bin; then echo "final = admin's"; else echo "FINAL MIXED/OTHER $(stat -c %s $SHARE/big.bin 2>&1)"; fi
echo "== source edited between cut and resume (same size)"
rm -f $SHARE/big.bin*; cut_upload
head -c 1500000000 /dev/zero | tr '\0' 'x' > $W/local/big.bin
"$AC" $B upload $W/local/big.bin S ""
cmp -s $SHARE/big.bin $W/local/big.bin && echo "final file is the new version" || echo "FINAL FILE WRONG"
sample
