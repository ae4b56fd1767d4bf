# Local files an account uploads whose names and times are odd: a line break, invalid UTF-8 (in a
# folder beside a plain file: the folder's upload ends Completed without it), a bidi control, 254 bytes,
# times before 1970 and far ahead; then listed and downloaded back.
L=$W/local/odd; mkdir -p $L
printf 'nl' > "$L/$(printf 'line\nbreak')"; printf 'rtl' > "$L/$(printf 'a\xe2\x80\xaetxt.exe')"
printf 'long' > "$L/$(python3 -c 'print("é"*127, end="")')"
printf 'old' > $L/old.txt; touch -d '1901-12-14 00:00:00' $L/old.txt
printf 'future' > $L/future.txt; touch -d '2446-05-10 00:00:00' $L/future.txt
for f in $L/*; do printf '%q: ' "$(basename "$f")"; "$AC" upload "$f" S ""; done
B=$W/local/folder; mkdir -p $B; printf 'bad' > "$B/$(printf 'bad\xff\xfename')"; printf 'x' > $B/ok.txt
"$AC" upload "$B" S ""; echo "of the folder's 2 files the share holds: $(ls $SHARE/folder | wc -l)"
"$AC" list S "" | head -12
ls -la --time-style=full-iso $SHARE | cat -A | cut -c1-140
mkdir -p $W/local/back; for n in old.txt future.txt; do "$AC" download S $n $W/local/back; done
ls -la --time-style=full-iso $W/local/back
sample
