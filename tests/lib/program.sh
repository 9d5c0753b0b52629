# Shell helpers for the tests that run the real program. Source it; it defines functions only.
#
# A program started through start_program announces that it is up in the file RIVAVARU_READY_FILE
# names (the caller exports it): it writes its process id there once its quit-signal handlers are
# in and its event loop runs, so a SIGTERM sent after wait_ready always reaches the handler. Reading
# the handlers off /proc instead races: the process id of `cmd &` is the forking shell for a
# moment (and a shell with an EXIT trap catches SIGTERM too), then the program before its handler.

# start_program LOG COMMAND...: removes the ready file, starts COMMAND in the background with its
# output in LOG, and leaves its process id in program_pid. COMMAND must end by executing the
# program itself (env is fine), so that the id is the program's.
start_program() {
  local log=$1
  shift
  : "${RIVAVARU_READY_FILE:?export RIVAVARU_READY_FILE before starting the program}"
  rm -f "$RIVAVARU_READY_FILE"
  "$@" > "$log" 2>&1 &
  program_pid=$!
}

# wait_ready PID [TRIES]: waits until the program PID has written its id into the ready file. The
# handler goes in after the data file has been read, past every start-up message (one would hold
# the start on the offscreen platform). Gives up after TRIES polls of 20 ms (600 unless given), or
# when the program has ended.
wait_ready() {
  local pid=$1 tries=${2:-600}
  for _ in $(seq 1 "$tries"); do
    if [ "$(cat "$RIVAVARU_READY_FILE" 2>/dev/null)" = "$pid" ]; then return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.02
  done
  return 1
}
