# A tree built through the protocol (chains of 1,000 folders and renames), its file beyond any path:
# listed, downloaded (must fail with the reason), uploaded into, removed.
# CHAINS (1,000 levels each) from the environment: 3, 20, 60, 120.
CHAINS=${CHAINS:-20}
echo "bottom file" > $W/local/deep.txt
sample
"$AC" deep S t 1000 $CHAINS $W/local/deep.txt
sample
"$AC" list S ""
"$AC" list S t$((CHAINS-1))
"$AC" capacity S
mkdir -p $W/local/back
"$AC" download S t$((CHAINS-1)) $W/local/back
echo "arrived: $(find $W/local/back 2>/dev/null | wc -l) entries; files: $(find $W/local/back -type f 2>/dev/null | wc -l)"
sample
alive
"$AC" upload $W/local/deep.txt S "t$((CHAINS-1))/$(python3 -c 'print("/".join(["a"]*999))')"
sample
"$AC" remove S t$((CHAINS-1))
sample
"$AC" list S ""
alive
grep -v "above share" $W/vantoreld.log | tail -8
