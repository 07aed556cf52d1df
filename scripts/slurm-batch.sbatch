#!/bin/bash
# A Slurm job array that runs a list of run directories with `orvan batch`: array task K of N
# runs the K-th of N equal slices of the list and writes its own summary. Join the summaries
# afterwards with `orvan batch --merge`.
#
#   sbatch --array=1-16 --cpus-per-task=4 scripts/slurm-batch.sbatch LIST [SUMMARY_DIR]
#
# LIST is the list of run directories (see `orvan batch --help`); SUMMARY_DIR (default: the
# folder of the list) receives summary-K.csv of every array task. The program is `orvan` on the
# PATH, or the one named in ORVAN. Each array task runs as many cases at a time as it has CPUs.
# An array task exits 1 when one of its cases did not complete, so that Slurm marks it failed.
#
# Then, for example as a job that waits for the whole array:
#   sbatch --dependency=afterany:JOBID --wrap "orvan batch --merge --summary all.csv SUMMARY_DIR/summary-*.csv"
#SBATCH --job-name=orvan-batch
#SBATCH --output=orvan-batch-%A_%a.out
set -euo pipefail
if [ $# -lt 1 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=1-N $0 LIST [SUMMARY_DIR]" >&2
  exit 2
fi
list="$1"
summaries="${2:-$(dirname "$list")}"
mkdir -p "$summaries"
exec "${ORVAN:-orvan}" batch -j "${SLURM_CPUS_PER_TASK:-1}" --shard slurm \
  --summary "$summaries/summary-$SLURM_ARRAY_TASK_ID.csv" "$list"
