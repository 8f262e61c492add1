#!/usr/bin/env bash
# Runs every fuzzer of a fuzz tree at once for a bounded time: one per fuzz_*.cpp here, as
# the tree builds them, with one worker process each unless the table below says more.
#
#   tests/fuzz/run_fuzzers.sh BUILD_DIR [SECONDS]     (default 240 s)
#
# Seeds and dictionaries come from the committed corpora (corpus/); the corpora grow in
# BUILD_DIR/fuzz/work/<fuzzer>/, the crashing, hanging and leaking inputs land in
# BUILD_DIR/fuzz/artifacts/<fuzzer>/, and each fuzzer's log in BUILD_DIR/fuzz/<fuzzer>.log.
# At the end every input of the corpora runs once more, and any that takes more than a
# second is reported.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-240}
out="$build/fuzz"

# Fuzzers that differ from one worker process and inputs of at most 16,384 bytes:
# fuzzer, worker processes, longest input.
settings=(
  "fuzz_server_stream 2 65536"
  "fuzz_xml_bodies 2 65536"
  "fuzz_xml_bounds 2 16384"
  "fuzz_server_wire 1 32768"
  "fuzz_task_bodies 1 65536"
  "fuzz_config_bodies 1 65536"
  "fuzz_ima_adpcm 1 1267"
  "fuzz_fec_decoder 1 4096"
)

targets=()
for source in "$here"/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  [ -x "$build/tests/fuzz/$name" ] || { echo "no fuzzer $name in $build (build the fuzz tree first)" >&2; exit 1; }
  entry="$name 1 16384"
  for s in "${settings[@]}"; do [ "${s%% *}" = "$name" ] && entry=$s; done
  targets+=("$entry")
done

seeds="$here/corpus"
pids=()
for t in "${targets[@]}"; do
  read -r name workers maxlen <<<"$t"
  mkdir -p "$out/work/$name" "$out/artifacts/$name" "$out/run/$name"
  cp -n "$seeds/$name"/* "$out/work/$name/"
  dict=()
  [ -f "$seeds/$name.dict" ] && dict=(-dict="$seeds/$name.dict")
  # The media sources and the client streams print lines of their own: stdout is closed.
  (cd "$out/run/$name" && exec "$build/tests/fuzz/$name" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 \
     -ignore_ooms=1 -max_total_time="$seconds" -max_len="$maxlen" -rss_limit_mb=2048 -timeout=5 \
     -report_slow_units=1 -close_fd_mask=1 "${dict[@]}" -artifact_prefix="$out/artifacts/$name/" \
     "$out/work/$name" >"$out/$name.log" 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
# Every input of the grown corpora once more, reporting any that takes more than 1 s.
for t in "${targets[@]}"; do
  read -r name _ <<<"$t"
  echo "== $name: $(grep -E '^#[0-9]+' "$out/$name.log" | tail -n 1)"
  (cd "$out/run/$name" && "$build/tests/fuzz/$name" -runs=0 -report_slow_units=1 -close_fd_mask=1 \
     -rss_limit_mb=2048 "$out/work/$name" 2>&1 | grep -E 'Slowest unit|ERROR' || true)
  ls "$out/artifacts/$name"
done
exit $status
