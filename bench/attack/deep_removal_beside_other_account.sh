# A 60,000-level tree removed by one account while another lists and asks the capacity (CHAINS changes the depth).
REMOVER=
"$AC" user bob bobpass1 plain
echo "bottom file" > $W/local/deep.txt
"$AC" deep S t 1000 ${CHAINS:-60} $W/local/deep.txt
T0=$(date +%s.%N)
( "$AC" remove S t$((${CHAINS:-60}-1)); echo "remove ended at +$(echo "$(date +%s.%N) - $T0" | bc)" ) &
REMOVER=$!
sleep 1
"$AC" --user bob --password bobpass1 list S ""; echo "bob list ended at +$(echo "$(date +%s.%N) - $T0" | bc)"
"$AC" --user bob --password bobpass1 capacity S; echo "bob capacity ended at +$(echo "$(date +%s.%N) - $T0" | bc)"
sample
wait $REMOVER
