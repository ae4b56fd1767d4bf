# 100,000 folders made one request each in one folder, then listed, downloaded and removed.
"$AC" mkdir S w
"$AC" wide S w 100000
sample
"$AC" list S w
sample
mkdir -p $W/local/back; "$AC" download S w $W/local/back; echo "arrived folders: $(find $W/local/back -type d | wc -l)"
sample
"$AC" remove S w
sample
"$AC" list S ""
