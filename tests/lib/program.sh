# Shell helpers for the tests that run the real program. Source it; it defines functions only.

# Waits until the program PID catches SIGTERM: its handler goes in after the data file has been
# read, past every start-up message (one would hold the start on the offscreen platform). Gives
# up after TRIES polls of 20 ms (600 unless given), or when the program has ended.
wait_ready() {
  local pid=$1 tries=${2:-600}
  for _ in $(seq 1 "$tries"); do
    local caught
    caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    if [ -n "$caught" ] && (( (16#$caught >> 14) & 1 )); then return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.02
  done
  return 1
}
