# Sourced by the scripts: processor_time NAME prints the processor time (user + system) that the
# commands this shell ran and waited for took since the previous call (or since the shell started).
# processor_time_read VAR sets VAR to the seconds of processor time of the waited-for children so far.
processor_time_read() {
    local record
    record=$(mktemp)
    # Run in this shell (not in a pipe's or $(...)'s subshell): its second line holds the user and
    # system time of the waited-for children, as 1m2.345s.
    times >"$record"
    printf -v "$1" '%s' "$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$record")"
    rm -f "$record"
}
# A script run by exec (CI's fuzz stage) inherits what the process spent before it: start from there.
processor_time_read processor_time_before
processor_time() {
    local now
    processor_time_read now
    echo "== $1: $(( (now - processor_time_before) / 60 )) min $(( (now - processor_time_before) % 60 )) s of processor time" >&2
    processor_time_before=$now
}
