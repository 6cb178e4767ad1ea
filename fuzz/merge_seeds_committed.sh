#!/usr/bin/env bash
# The committed merge seeds must be what the seed maker writes today, so a change of the record
# maker or of the seeds' content shows up here, not as a silently stale corpus.
# Usage: merge_seeds_committed.sh MAKER CORPUS_DIR
set -euo pipefail
maker=$1 corpus=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$maker" "$work"
status=0
for f in "$work"/*; do
  cmp "$f" "$corpus/$(basename "$f")" || status=1
done
[ "$(ls "$work" | wc -l)" -eq 12 ] || { ls "$work"; status=1; }
exit $status
