#!/usr/bin/env bash
# Kills the real program at a random moment while it closes, over and over, and checks after
# every kill that the data file reads and holds either the records from before the close or the
# records the close writes, completely: never half of one, never neither.
#
#   tests/kill_during_close.sh BIN_DIR [ROUNDS] [CONTACTS]
#
# BIN_DIR holds rivavaru and rivavaru-data (build/bin). The program runs on the offscreen
# platform, on a copy of a program directory in a temporary folder; the close is started the way
# a desktop session's end starts it (SIGTERM), and SIGKILL follows after a random delay spread
# over the time a whole close takes. Each round also starts the program once more on the folder
# the killed one left, which must come up (the dead program's lock never blocks it) and leave no
# temporary file behind.
set -euo pipefail

bin=$(cd "${1:?usage: $0 BIN_DIR [ROUNDS] [CONTACTS]}" && pwd)
rounds=${2:-20}
contacts=${3:-20000}
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
export RIVAVARU_READY_FILE=$work/ready
trap 'kill -KILL $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# A program directory is the executable's own folder: lay one out with a copy of the program.
pristine=$work/pristine
mkdir -p "$pristine"
cp "$bin/rivavaru" "$pristine/"
for shipped in 列表管理 更新数据 fy.ygq 搜索项.txt; do
  [ -e "$bin/$shipped" ] && cp -r "$bin/$shipped" "$pristine/"
done
"$bin/rivavaru-data" sample "$contacts" "$pristine/telvo_data.cds"
"$bin/rivavaru-data" dump "$pristine/telvo_data.cds" > "$work/old.jsonl"

# start_program LOG COMMAND...; wait_ready PID [TRIES]: the program is up once it says so.
source "$(dirname "$0")/lib/program.sh"

now_ms() { date +%s%3N; }

# One whole close, not killed: what a close writes, and how long it takes.
prog=$work/prog
rm -rf "$prog"; cp -a "$pristine" "$prog"
start_program "$work/program.log" "$prog/rivavaru"
pid=$program_pid
wait_ready "$pid" || { echo "the program did not come up"; cat "$work/program.log"; exit 1; }
start=$(now_ms)
kill -TERM "$pid"
wait "$pid" || { echo "the program's close failed"; cat "$work/program.log"; exit 1; }
close_ms=$(( $(now_ms) - start ))
"$bin/rivavaru-data" dump "$prog/telvo_data.cds" > "$work/new.jsonl"
if cmp -s "$work/old.jsonl" "$work/new.jsonl"; then
  echo "the close wrote the records unchanged; the test could not tell old from new"
  exit 1
fi
echo "a whole close of $contacts contacts takes ${close_ms} ms"

old=0 new=0 bad=0
for round in $(seq 1 "$rounds"); do
  rm -rf "$prog"; cp -a "$pristine" "$prog"
  start_program "$work/program.log" "$prog/rivavaru"
  pid=$program_pid
  wait_ready "$pid" || { echo "round $round: the program did not come up"; cat "$work/program.log"; exit 1; }
  delay_ms=$(( RANDOM % (close_ms * 12 / 10 + 1) ))
  kill -TERM "$pid"
  sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  if "$bin/rivavaru-data" dump "$prog/telvo_data.cds" > "$work/now.jsonl" 2>"$work/dump.err"; then
    if cmp -s "$work/now.jsonl" "$work/old.jsonl"; then old=$((old + 1))
    elif cmp -s "$work/now.jsonl" "$work/new.jsonl"; then new=$((new + 1))
    else bad=$((bad + 1)); echo "round $round (kill after ${delay_ms} ms): the data file holds other records"; fi
  else
    bad=$((bad + 1)); echo "round $round (kill after ${delay_ms} ms): the data file does not read: $(cat "$work/dump.err")"
  fi

  # The next start takes over the dead program's lock and clears what the kill left.
  start_program "$work/program.log" "$prog/rivavaru"
  pid=$program_pid
  if ! wait_ready "$pid"; then
    bad=$((bad + 1)); echo "round $round: no start after the kill"; cat "$work/program.log"
  else
    debris=$(find "$prog" -name '*~rvtmp~*' | wc -l)
    if [ "$debris" -ne 0 ]; then bad=$((bad + 1)); echo "round $round: $debris temporary files left after a start"; fi
    kill -TERM "$pid"; wait "$pid" || { bad=$((bad + 1)); echo "round $round: the close after the kill failed"; }
  fi
done

echo "$rounds rounds: $old kept the old records, $new the new ones, $bad other"
[ "$bad" -eq 0 ]
