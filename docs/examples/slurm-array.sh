#!/bin/bash
# A Slurm job array over a list of pictures: each task converts its own slice of the list.
#
#   find /data/pictures -name '*.jpg' > pictures.list
#   sbatch --array=0-3 docs/examples/slurm-array.sh pictures.list /data/text-art
#
# With N tasks, task K takes lines K+1, K+1+N, K+1+2N, ... of the list, so the slices stay even
# however the pictures are sorted. Each task uses the cores Slurm gives it.
#SBATCH --job-name=glyphcaster
#SBATCH --cpus-per-task=1
#SBATCH --output=glyphcaster-%A_%a.log
set -euo pipefail
list=$1
out=$2
tasks=${SLURM_ARRAY_TASK_COUNT:?run this with sbatch --array}
task=${SLURM_ARRAY_TASK_ID:?run this with sbatch --array}
mkdir -p "$out"
awk -v n="$tasks" -v k="$task" '(NR - 1) % n == k { printf "%s%c", $0, 0 }' "$list" |
  glyphcaster-cli -q -0 -j "${SLURM_CPUS_PER_TASK:-1}" -o "$out" -
