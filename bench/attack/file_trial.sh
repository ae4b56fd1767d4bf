# Files and shares under a local user and a lying peer, every final file compared by sha256 with its
# source: the share's root and a folder in it swapped for links while transfers run; two sessions
# writing one name (fresh and resumed); a source edited between a cut and the resume, and rewritten
# while it is read (upload and download); a tree deeper than any stack made on disk and then listed,
# downloaded and removed. A folder outside the share is fingerprinted before and after.
# SIZE_MIB (800 by default) sizes the big files; DEPTH (6000) the deep tree; CASES (1234) picks cases;
# ONLY_RESUMES=1 leaves out the sources rewritten while read.
SIZE_MIB=${SIZE_MIB:-800}; DEPTH=${DEPTH:-6000}; CASES=${CASES:-1234}
OUT=$W/outside; mkdir -p $OUT/sub; echo "outside secret" > $OUT/secret.txt; echo x > $OUT/sub/only-outside.txt
snapshot() { (cd $OUT && find . -printf '%y %p %s %n %T@\n' | sort; find . -type f -exec sha256sum {} + | sort) | sha256sum | cut -c1-16; }
BEFORE=$(snapshot)
"$AC" user bob bobpass1 plain > /dev/null
B="--user bob --password bobpass1"
fill() { head -c $((SIZE_MIB << 20)) /dev/zero | tr '\0' "$1"; }   # FILL CHAR: SIZE_MIB of one byte
verdict() {  # FILE EXPECTED_SHA [OTHER_SHA...]: whole, absent, or which version
  local f=$1 want=$2; shift 2
  [ -L "$f" ] && { echo "FINAL IS A LINK: $f"; return; }
  [ -f "$f" ] || { echo "absent ($(ls $(dirname $f) 2>/dev/null | tr '\n' ' '))"; return; }
  local got; got=$(sha256sum < "$f" | cut -c1-64)
  [ "$got" = "$want" ] && { echo "whole, right bytes"; return; }
  for o in "$@"; do [ "$got" = "$o" ] && { echo "whole, other version"; return; }; done
  # the big files are runs of one byte: show which byte each 32 MiB begins with
  echo "MIXED/WRONG bytes (size $(stat -c %s "$f"), 32 MiB runs begin: $(for o in $(seq 0 32 $(( $(stat -c %s "$f") >> 20 ))); do dd if="$f" bs=1M skip=$o count=1 status=none | head -c 1; done))"
}
sha() { sha256sum < "$1" | cut -c1-64; }
wait_part() {  # PART_FILE BYTES: wait until the partial file holds BYTES
  for i in $(seq 1 4000); do s=$(stat -c %s "$1" 2>/dev/null || echo 0); [ "$s" -gt "$2" ] && return 0; sleep 0.003; done; return 1
}
ac_status() { tail -1 | sed 's/ total=.*//' | cut -c1-150 | tr -d '\n'; echo -n ' '; }

mkdir -p $W/local/up; fill u > $W/local/up/big.bin; UP=$(sha $W/local/up/big.bin)

if [[ $CASES == *1* ]]; then
echo "== 1a. share root swapped for a link to the outside folder while bob uploads and downloads"
mkdir -p $SHARE/d; fill s > $SHARE/d/served.bin; SERVED=$(sha $SHARE/d/served.bin)
for round in 1 2 3; do
  "$AC" share S "$SHARE" > /dev/null
  rm -f $SHARE/d/big.bin*; rm -rf $W/local/dl; mkdir -p $W/local/dl
  "$AC" $B upload $W/local/up/big.bin S d > $W/up.log 2>&1 & U=$!
  "$AC" $B download S d/served.bin $W/local/dl > $W/dl.log 2>&1 & D=$!
  wait_part $SHARE/d/big.bin.vantorel_part 50000000
  for i in $(seq 1 60); do mv -T $SHARE $W/share.real; ln -sfn $OUT $SHARE; sleep 0.02; rm -f $SHARE; mv -T $W/share.real $SHARE; sleep 0.02; done
  wait $U $D
  echo "round $round share: $("$AC" $B list S "" 2>&1 | head -1 | cut -c1-100)"
  echo "round $round upload: $(ac_status < $W/up.log) -> $(verdict $SHARE/d/big.bin $UP)"
  echo "round $round download: $(ac_status < $W/dl.log) -> $(verdict $W/local/dl/served.bin $SERVED)"
done
echo "== 1b. folder d inside the share swapped for a link to the outside folder while bob uploads and downloads"
for round in 1 2 3; do
  "$AC" share S "$SHARE" > /dev/null
  rm -f $SHARE/d/big.bin*; rm -rf $W/local/dl; mkdir -p $W/local/dl
  "$AC" $B upload $W/local/up/big.bin S d > $W/up.log 2>&1 & U=$!
  "$AC" $B download S d/served.bin $W/local/dl > $W/dl.log 2>&1 & D=$!
  wait_part $SHARE/d/big.bin.vantorel_part 50000000
  for i in $(seq 1 60); do mv -T $SHARE/d $SHARE/d.real; ln -sfn $OUT $SHARE/d; sleep 0.02; rm -f $SHARE/d; mv -T $SHARE/d.real $SHARE/d; sleep 0.02; done
  wait $U $D
  echo "round $round share: $("$AC" $B list S "" 2>&1 | head -1 | cut -c1-100)"
  echo "round $round upload: $(ac_status < $W/up.log) -> $(verdict $SHARE/d/big.bin $UP)"
  echo "round $round download: $(ac_status < $W/dl.log) -> $(verdict $W/local/dl/served.bin $SERVED)"
done
"$AC" share S "$SHARE" > /dev/null
echo "== 1c. d left as a link to the outside folder, then a fresh upload, download and listing through it"
mv -T $SHARE/d $SHARE/d.real; ln -sfn $OUT $SHARE/d
rm -rf $W/local/dl; mkdir -p $W/local/dl
"$AC" $B upload $W/local/up/big.bin S d 2>&1 | ac_status; echo
"$AC" $B download S d/secret.txt $W/local/dl 2>&1 | ac_status; echo
"$AC" $B list S d 2>&1 | tail -3
[ -e $W/local/dl/secret.txt ] && echo "LEAK: outside secret downloaded"
rm -f $SHARE/d; mv -T $SHARE/d.real $SHARE/d; rm -f $SHARE/d/served.bin $SHARE/d/big.bin*
echo "outside after case 1: $( [ "$(snapshot)" = "$BEFORE" ] && echo untouched || echo CHANGED)"
fi

if [[ $CASES == *2* ]]; then
fill w > $W/local/other.bin; mkdir -p $W/local/up2; mv $W/local/other.bin $W/local/up2/big.bin; UP2=$(sha $W/local/up2/big.bin)
echo "== 2a. two sessions (bob, admin) uploading one fresh name at once, different bytes"
for round in 1 2 3; do
  rm -f $SHARE/big.bin*
  "$AC" $B upload $W/local/up/big.bin S "" > $W/p1.log 2>&1 & P1=$!
  "$AC" upload $W/local/up2/big.bin S "" > $W/p2.log 2>&1 & P2=$!
  wait $P1 $P2
  echo "round $round: bob $(ac_status < $W/p1.log)| admin $(ac_status < $W/p2.log)-> $(verdict $SHARE/big.bin $UP $UP2); leftovers: $(ls $SHARE | tr '\n' ' ')"
done
echo "== 2b. the same, both resuming one cut upload"
for round in 1 2 3; do
  rm -f $SHARE/big.bin*
  "$AC" $B upload $W/local/up/big.bin S "" > /dev/null 2>&1 & C=$!
  wait_part $SHARE/big.bin.vantorel_part 100000000; kill -9 $C; wait $C 2>/dev/null; sleep 1
  "$AC" $B upload $W/local/up/big.bin S "" > $W/p1.log 2>&1 & P1=$!
  "$AC" upload $W/local/up2/big.bin S "" > $W/p2.log 2>&1 & P2=$!
  wait $P1 $P2
  echo "round $round: bob $(ac_status < $W/p1.log)| admin $(ac_status < $W/p2.log)-> $(verdict $SHARE/big.bin $UP $UP2); leftovers: $(ls $SHARE | tr '\n' ' ')"
done
echo "== 2c. two sessions downloading one name into one local folder at once"
fill r > $SHARE/served.bin; SERVED=$(sha $SHARE/served.bin); rm -rf $W/local/dl; mkdir -p $W/local/dl
"$AC" $B download S served.bin $W/local/dl > $W/p1.log 2>&1 & P1=$!
"$AC" download S served.bin $W/local/dl > $W/p2.log 2>&1 & P2=$!
wait $P1 $P2
echo "bob $(ac_status < $W/p1.log)| admin $(ac_status < $W/p2.log)-> $(verdict $W/local/dl/served.bin $SERVED); local: $(ls $W/local/dl | tr '\n' ' ')"
rm -f $SHARE/big.bin* $SHARE/served.bin
echo "outside after case 2: $( [ "$(snapshot)" = "$BEFORE" ] && echo untouched || echo CHANGED)"
fi

if [[ $CASES == *3* ]]; then
times() { case $1 in 1) echo changed;; 2) echo kept;; 3) echo "later in the same second";; esac; }
echo "== 3a. upload source edited (same size, first half) between a cut and the resume"
fill a > $W/local/up/edit.bin
for round in 1 2 3; do
  rm -f $SHARE/edit.bin*; fill a > $W/local/up/edit.bin
  [ $round = 3 ] && touch -d "2026-01-01 00:00:00.100" $W/local/up/edit.bin
  "$AC" $B upload $W/local/up/edit.bin S "" > /dev/null 2>&1 & C=$!
  wait_part $SHARE/edit.bin.vantorel_part 100000000; kill -9 $C; wait $C 2>/dev/null; sleep 1
  OLD=$(sha $W/local/up/edit.bin); M=$(stat -c %y $W/local/up/edit.bin)
  head -c $((SIZE_MIB << 19)) /dev/zero | tr '\0' 'b' | dd of=$W/local/up/edit.bin conv=notrunc status=none
  [ $round = 2 ] && touch -d "$M" $W/local/up/edit.bin   # same time too
  [ $round = 3 ] && touch -d "2026-01-01 00:00:00.900" $W/local/up/edit.bin   # a later time in the same second
  NEW=$(sha $W/local/up/edit.bin)
  "$AC" $B upload $W/local/up/edit.bin S "" > $W/p1.log 2>&1
  echo "round $round (time $(times $round)): $(ac_status < $W/p1.log)-> $(verdict $SHARE/edit.bin $NEW $OLD)"
done
echo "== 3b. download source edited on the server (same size, first half) between a cut and the resume"
for round in 1 2 3; do
  fill a > $SHARE/served.bin; rm -rf $W/local/dl; mkdir -p $W/local/dl
  [ $round = 3 ] && touch -d "2026-01-01 00:00:00.100" $SHARE/served.bin
  "$AC" $B download S served.bin $W/local/dl > /dev/null 2>&1 & C=$!
  wait_part $W/local/dl/served.bin.vantorel_part 100000000; kill -9 $C; wait $C 2>/dev/null; sleep 1
  OLD=$(sha $SHARE/served.bin); M=$(stat -c %y $SHARE/served.bin)
  head -c $((SIZE_MIB << 19)) /dev/zero | tr '\0' 'b' | dd of=$SHARE/served.bin conv=notrunc status=none
  [ $round = 2 ] && touch -d "$M" $SHARE/served.bin
  [ $round = 3 ] && touch -d "2026-01-01 00:00:00.900" $SHARE/served.bin
  NEW=$(sha $SHARE/served.bin)
  "$AC" $B download S served.bin $W/local/dl > $W/p1.log 2>&1
  echo "round $round (time $(times $round)): $(ac_status < $W/p1.log)-> $(verdict $W/local/dl/served.bin $NEW $OLD)"
done
if [ -z "${ONLY_RESUMES:-}" ]; then
echo "== 3c. upload source rewritten in place (same size) while the client reads it"
for round in 1 2 3; do
  rm -f $SHARE/edit.bin*; fill a > $W/local/up/edit.bin
  "$AC" $B upload $W/local/up/edit.bin S "" > $W/p1.log 2>&1 & C=$!
  wait_part $SHARE/edit.bin.vantorel_part 50000000
  fill b | dd of=$W/local/up/edit.bin conv=notrunc status=none
  wait $C
  echo "round $round: $(ac_status < $W/p1.log)-> $(verdict $SHARE/edit.bin $(sha $W/local/up/edit.bin))"
done
echo "== 3d. download source rewritten in place (same size) on the server while it is read"
for round in 1 2 3; do
  fill a > $SHARE/served.bin; rm -rf $W/local/dl; mkdir -p $W/local/dl
  "$AC" $B download S served.bin $W/local/dl > $W/p1.log 2>&1 & C=$!
  wait_part $W/local/dl/served.bin.vantorel_part 50000000
  fill b | dd of=$SHARE/served.bin conv=notrunc status=none
  wait $C
  echo "round $round: $(ac_status < $W/p1.log)-> $(verdict $W/local/dl/served.bin $(sha $SHARE/served.bin))"
done
echo "== 3e. upload source truncated and regrown while the client reads it"
rm -f $SHARE/edit.bin*; fill a > $W/local/up/edit.bin
"$AC" $B upload $W/local/up/edit.bin S "" > $W/p1.log 2>&1 & C=$!
wait_part $SHARE/edit.bin.vantorel_part 50000000
: > $W/local/up/edit.bin; fill c > $W/local/up/edit.bin
wait $C
echo "$(ac_status < $W/p1.log)-> $(verdict $SHARE/edit.bin $(sha $W/local/up/edit.bin))"
fi
rm -f $SHARE/edit.bin* $SHARE/served.bin
echo "outside after case 3: $( [ "$(snapshot)" = "$BEFORE" ] && echo untouched || echo CHANGED)"
fi

if [[ $CASES == *4* ]]; then
echo "== 4. a tree $DEPTH levels deep made on disk in the share, a file at its bottom"
python3 - "$SHARE" "$DEPTH" <<'EOF'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
top = fd
for i in range(int(sys.argv[2])):
    name = "deep" if i == 0 else "d"
    os.mkdir(name, dir_fd=fd)
    nfd = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    if fd != top: os.close(fd)
    fd = nfd
f = os.open("bottom.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd); os.write(f, b"bottom\n"); os.close(f)
EOF
echo "share top: $(ls $SHARE | tr '\n' ' ')"; sample
"$AC" $B list S "" 2>&1 | tail -4; alive
"$AC" $B list S deep 2>&1 | tail -3; alive
"$AC" $B list S "deep/$(python3 -c 'print("/".join(["d"]*2000))')" 2>&1 | tail -3; alive
"$AC" $B capacity S 2>&1 | tail -2; alive
mkdir -p $W/local/deepback
"$AC" $B download S deep $W/local/deepback 2>&1 | tail -3; alive
echo "arrived: $(find $W/local/deepback 2>/dev/null | wc -l) entries, files: $(find $W/local/deepback -type f 2>/dev/null | wc -l)"
"$AC" $B upload $W/local/up/big.bin S "deep/d/d" 2>&1 | tail -2; alive
echo "uploaded into deep/d/d: $(verdict $SHARE/deep/d/d/big.bin $UP)"
"$AC" $B remove S deep 2>&1 | tail -3; alive; sample
echo "share top after removal: $(ls $SHARE | tr '\n' ' ')"
[ -d $SHARE/deep ] && echo "deep tree still there: $(python3 -c "
import os
fd=os.open('$SHARE/deep',os.O_RDONLY|os.O_DIRECTORY); n=1
while True:
    try: fd=os.open('d',os.O_RDONLY|os.O_DIRECTORY,dir_fd=fd); n+=1
    except FileNotFoundError: break
print(n, 'levels')")"
"$AC" $B list S "" 2>&1 | tail -3
echo "outside after case 4: $( [ "$(snapshot)" = "$BEFORE" ] && echo untouched || echo CHANGED)"
fi
echo "server log errors: $(grep -ci "error\|refused\|changed" $W/vantoreld.log)"
grep -i "changed while\|moved\|replaced\|in use\|deep\|too long" $W/vantoreld.log | cut -c1-220 | sort | uniq -c | sort -rn | head -12
sample
