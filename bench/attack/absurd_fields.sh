# Absurd fields on the control channel before and after login (absurd_fields.py), then the server's
# memory and an honest transfer.
A=$(dirname "$SCENARIO")
"$AC" user vic vicpass plain > /dev/null
mkdir -p $W/up/small; for i in $(seq 20); do echo $i > $W/up/small/f$i; done
echo "before: $(sample)"
/usr/bin/python3 $A/absurd_fields.py vic vicpass
echo "after: $(sample)"
"$AC" --user vic --password vicpass upload $W/up/small S after 2>&1 | tail -1
grep -v "above share" $W/vantoreld.log | cut -c22-200 | sed 's/[0-9a-f-]\{36\}//g' | sort | uniq -c | sort -rn | head -25
grep -c "ERROR: AddressSanitizer\|LeakSanitizer" $W/vantoreld.log
