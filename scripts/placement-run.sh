#!/usr/bin/env bash
# The long real-time run: the station headless on the simulator with a placement every 3 s
# (scenarios/placement-cycle.json) for as long as asked, then the records written counted
# against the placements it saw.
#
#   scripts/placement-run.sh [--seconds S] [--build-dir DIR] [--out DIR]
#
# --seconds: how long the run lasts (default 3600). --out: the folder for the run (its own
# simulation folder with the records, events.jsonl, trace.txt), a new one in /tmp by default.
# Every placement the station judged (`placement` taken away with `settled` true) must have
# exactly one placement record (`record` with trigger 2048), with a record file of its own on
# disk; a placement that left no `placement` event at all, while the simulator put one down
# every 3 s, is lost as well. Exit status 0 when no record was lost or doubled, 1 when one was,
# 2 when the run could not be made.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=3600
build=$root/build
out=
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift ;;
    --build-dir) build=$2; shift ;;
    --out) out=$2; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done
command -v jq >/dev/null 2>&1 || { echo "jq is needed (scripts/install-deps.sh installs it)" >&2; exit 2; }
station=$build/src/app/zentrix2
[ -x "$station" ] || { echo "no $station: build it first (./scripts/build.sh)" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d /tmp/zx-placement-run-XXXXXX)
mkdir -p "$out"
[ ! -e "$out/sim" ] || { echo "$out/sim exists: give a new --out folder" >&2; exit 2; }

echo "placement run: $seconds s, events and records in $out"
status=0
"$station" --headless --simulate="$root/scenarios/placement-cycle.json" --sim-dir="$out/sim" \
  --seconds "$seconds" >"$out/events.jsonl" 2>"$out/trace.txt" || status=$?
if [ $status -ne 0 ]; then
  echo "the station ended with exit status $status (see $out/trace.txt)" >&2
  exit 2
fi

# Records belong to the placement put down last. Per placement: judged (taken away settled),
# not judged (taken away before it settled: no record is asked for it) or still lying there at
# the end (one record at most).
jq -s --arg cycle 3 '
  (map(select(.event == "summary")) | last) as $summary
  | reduce .[] as $e ({placements: [], before: 0};
      if $e.event == "placement" and $e.present then .placements += [{records: 0, end: "open"}]
      elif $e.event == "placement" and (.placements | length) > 0 then
        .placements[-1].end = (if $e.settled then "judged" else "unjudged" end)
      elif $e.event == "record" and $e.trigger == 2048 then
        if (.placements | length) > 0 then .placements[-1].records += 1 else .before += 1 end
      else . end)
  | .placements as $p
  | ($summary.seconds / ($cycle | tonumber) | floor) as $cycles
  | {
      seconds: $summary.seconds,
      frames: $summary.frames,
      cycles: $cycles,
      placements: ($p | length),
      judged: ($p | map(select(.end == "judged")) | length),
      unjudged: ($p | map(select(.end == "unjudged")) | length),
      records: (($p | map(.records) | add // 0) + .before),
      lost: ($p | map(select(.end == "judged" and .records == 0)) | length),
      doubled: (($p | map(if .end == "unjudged" then .records else ([.records - 1, 0] | max) end) | add // 0)
                + .before),
      missed: ([$cycles - 1 - ($p | length), 0] | max)
    }' "$out/events.jsonl" >"$out/counts.json"

# The files: one of its own for every record that names one.
jq -r 'select(.event == "record" and .trigger == 2048 and .path != null) | .path' "$out/events.jsonl" \
  >"$out/record-paths.txt"
paths=$(wc -l <"$out/record-paths.txt")
distinct=$(sort -u "$out/record-paths.txt" | wc -l)
missing=0
while IFS= read -r path; do [ -f "$path" ] || missing=$((missing + 1)); done <"$out/record-paths.txt"
files=$(find "$out/sim" -path '*/TestLog/*' -type f | wc -l)

jq --argjson paths "$paths" --argjson distinct "$distinct" --argjson missing "$missing" --argjson files "$files" \
  '. + {recordFiles: $files, filesMissing: $missing, filesShared: ($paths - $distinct)}' \
  "$out/counts.json" >"$out/counts.tmp" && mv "$out/counts.tmp" "$out/counts.json"
jq -r '"\(.seconds | floor) s, \(.frames) frames, \(.cycles) placement cycles of the simulator\n" +
  "placements \(.placements) (judged \(.judged), taken away unjudged \(.unjudged)), records \(.records), " +
  "record files \(.recordFiles)\n" +
  "lost \(.lost + .missed + .filesMissing) (judged without a record \(.lost), placements not seen \(.missed), " +
  "files missing \(.filesMissing)), doubled \(.doubled + .filesShared) (extra records \(.doubled), " +
  "files written twice \(.filesShared))"' "$out/counts.json"
jq -e '.lost + .missed + .filesMissing + .doubled + .filesShared == 0' "$out/counts.json" >/dev/null || exit 1
