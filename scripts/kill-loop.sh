#!/usr/bin/env bash
# Kills the station again and again while it writes test records, then checks the records: no
# record number used twice, no announced record missing, no record file torn or empty.
#
#   scripts/kill-loop.sh [--kills N] [--build-dir DIR] [--out DIR]
#
# The station runs headless on scenarios/fast-placement.json (a placement every 700 ms) with one
# simulation folder (settings store and records) kept across all runs. Each run is ended by a
# SIGKILL: every other run at a random moment (0.2 to 2.5 s after its start), the others at the
# moment a new record file appears in TestLog. --kills: how many runs (default 300). --out: the
# folder for the runs (a new one in /tmp by default). Needs jq. Exit status 0 when the records
# are sound, 1 when they are not, 2 when the loop could not be run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kills=300
build=$root/build
out=
while [ $# -gt 0 ]; do
  case $1 in
    --kills) kills=$2; shift ;;
    --build-dir) build=$2; shift ;;
    --out) out=$2; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done
command -v jq >/dev/null 2>&1 || { echo "jq is needed (scripts/install-deps.sh installs it)" >&2; exit 2; }
station=$build/src/app/zentrix2
[ -x "$station" ] || { echo "no $station: build it first (./scripts/build.sh)" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d /tmp/zx-kill-loop-XXXXXX)
mkdir -p "$out/events"
[ ! -e "$out/sim" ] || { echo "$out/sim exists: give a new --out folder" >&2; exit 2; }
records=$out/sim/TestLog
echo "kill loop: $kills kills, events and records in $out"

shopt -s nullglob
count_records() {
  local files=("$records"/*.csv)
  echo ${#files[@]}
}

at_random=0
at_record=0
for ((run = 1; run <= kills; run++)); do
  before=$(count_records)
  "$station" --headless --simulate="$root/scenarios/fast-placement.json" --sim-dir="$out/sim" \
    --seconds 30 >"$out/events/$run.jsonl" 2>>"$out/trace.txt" &
  pid=$!
  if ((run % 2)); then
    sleep "$(printf '0.%03d' $((RANDOM % 1000)))"
    sleep "$((RANDOM % 2)).$((2 + RANDOM % 5))"
    at_random=$((at_random + 1))
  else
    # A tight loop of shell built-ins: the kill lands within a fraction of a millisecond of the
    # new name, between the record's file and everything that follows it.
    deadline=$((SECONDS + 10))
    while kill -0 "$pid" 2>/dev/null && (($(count_records) <= before)) && ((SECONDS < deadline)); do :; done
    at_record=$((at_record + 1))
  fi
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done

# Every record file: its number (the first line after "[测试计数序列]"), whether it ends with the
# closing line of dashes, its size.
closing=$(printf '%088d' 0 | tr 0 -)
{
  for file in "$records"/*.csv; do
    size=$(stat -c %s "$file")
    number=$(grep -a -A1 -m1 $'\xB2\xE2\xCA\xD4\xBC\xC6\xCA\xFD\xD0\xF2\xC1\xD0' "$file" | sed -n 2p | tr -d '\r')
    whole=false
    [ "$(tail -c 90 "$file" | tr -d '\r\n')" = "$closing" ] && whole=true
    jq -nc --arg path "$file" --arg number "$number" --argjson size "$size" --argjson whole $whole \
      '{path: $path, number: ($number | tonumber? // null), size: $size, whole: $whole}'
  done
} >"$out/files.jsonl"
leftovers=$(find "$records" -maxdepth 1 -name '.*' -type f | wc -l)

cat "$out"/events/*.jsonl | jq -c 'select(.event == "record")' >"$out/announced.jsonl" || true
jq -s --slurpfile files "$out/files.jsonl" --argjson leftovers "$leftovers" \
   --argjson random "$at_random" --argjson atRecord "$at_record" '
  ($files | map(.number) | map(select(. != null))) as $numbers
  | ($files | map({key: .path, value: .}) | from_entries) as $byPath
  | {
      kills: ($random + $atRecord), killedAtRandom: $random, killedAtANewRecord: $atRecord,
      recordFiles: ($files | length),
      announced: length,
      numbersUsedTwice: ($numbers | group_by(.) | map(select(length > 1) | .[0])),
      announcedButMissing: map(select($byPath[.path] == null) | .counter),
      announcedWithAnotherNumber: map(select($byPath[.path] != null and $byPath[.path].number != .counter) | .counter),
      tornOrEmpty: ($files | map(select(.whole | not) | .path)),
      gaps: (($numbers | max) + 1 - ($numbers | length)),
      unfinishedLeftOver: $leftovers
    }' "$out/announced.jsonl" | tee "$out/result.json"
jq -e '(.numbersUsedTwice + .announcedButMissing + .announcedWithAnotherNumber + .tornOrEmpty) | length == 0' \
  "$out/result.json" >/dev/null || { echo "records are NOT sound" >&2; exit 1; }
echo "records are sound"
