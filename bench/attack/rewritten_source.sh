# A file of the share rewritten in place (same size, other bytes) by a local user while an account
# downloads it: the download must fail, never arrive as a mix reported Completed.
head -c 1500000000 /dev/zero | tr '\0' 'o' > $SHARE/big.bin
"$AC" user bob bobpass1 plain
for round in 1 2 3; do
  head -c 1500000000 /dev/zero | tr '\0' 'o' | dd of=$SHARE/big.bin conv=notrunc status=none
  rm -rf $W/local/back; mkdir -p $W/local/back
  "$AC" --user bob --password bobpass1 download S big.bin $W/local/back & D=$!
  for i in $(seq 1 2000); do s=$(stat -c %s $W/local/back/big.bin.vantorel_part 2>/dev/null || echo 0); [ "$s" -gt 1000000 ] && break; sleep 0.002; done
  head -c 1500000000 /dev/zero | tr '\0' 'n' | dd of=$SHARE/big.bin conv=notrunc status=none
  wait $D
  if [ -f $W/local/back/big.bin ]; then
    kinds=$(tr -d '\n' < $W/local/back/big.bin | fold -w 1000000 | cut -c1 | sort -u | tr -d '\n')
    echo "round $round: final file present, byte kinds per MB: $kinds $( [ ${#kinds} -gt 1 ] && echo MIXED)"
  else
    echo "round $round: no final file ($(ls $W/local/back))"
  fi
done
grep -i "changed while" $W/vantoreld.log | head -2 | cut -c1-200
sample
