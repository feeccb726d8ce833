#!/bin/bash
# A Slurm job array over a list of pictures: each task converts its own slice of the list into
# one tree of results that keeps the pictures' folders.
#
#   find "$PWD/pictures" -name '*.jpg' -print0 > pictures.list
#   sbatch --array=0-3 /usr/share/doc/glyphcaster/examples/slurm-array.sh \
#       "$PWD/pictures.list" "$PWD/pictures" "$PWD/text-art"
#
# LIST holds NUL-separated paths (find -print0), each inside BASE; the result of BASE/a/x.jpg is
# OUT/a/x.txt, so pictures of one name in different folders never meet, whatever task converts
# them. Any array range and step works (--array=1-4, --array=0-6:2): the tasks share out the
# lines, every line exactly once. Run it again with GLYPHCASTER_OPTIONS=--update to convert only
# what a cancelled or failed array left. Each task's log ends with its counts.
#SBATCH --job-name=glyphcaster
#SBATCH --cpus-per-task=1
#SBATCH --output=glyphcaster-%A_%a.log
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: sbatch --array=RANGE $0 LIST BASE OUT" >&2
  exit 2
fi
list=$1
base=$2
out=$3
cli=${GLYPHCASTER_CLI:-glyphcaster-cli}
id=${SLURM_ARRAY_TASK_ID:?run this with sbatch --array}
first=${SLURM_ARRAY_TASK_MIN:?run this with sbatch --array}
step=${SLURM_ARRAY_TASK_STEP:-1}
count=${SLURM_ARRAY_TASK_COUNT:?run this with sbatch --array}
# This task's place among the array's tasks: 0, 1, ... count - 1.
if (((id - first) % step != 0 || id < first || (id - first) / step >= count)); then
  echo "slurm-array.sh: task $id is not one of the array $first..(step $step)..$count tasks" >&2
  exit 2
fi
slot=$(((id - first) / step))
mkdir -p "$out"
# shellcheck disable=SC2086 # the options are words by design
awk -v RS='\0' -v ORS='\0' -v n="$count" -v k="$slot" '(NR - 1) % n == k' "$list" |
  "$cli" ${GLYPHCASTER_OPTIONS:-} -0 -j "${SLURM_CPUS_PER_TASK:-1}" --tree "$base" -o "$out" -- -
