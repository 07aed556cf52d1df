#!/usr/bin/env bash
# Runs `orvan batch` as a Slurm job array on a single-node Slurm started for this check alone,
# and checks that every case gives the files of a run on its own.
#
# It installs slurm (slurmctld, slurmd, the client commands) and munge from Debian's packages
# when missing, writes a munge key, a slurm.conf for this host and all daemon state into a
# temporary directory, starts munged, slurmctld and slurmd from there on free ports of
# 127.0.0.1, submits scripts/slurm-batch.sbatch as an array of TASKS tasks over 16 copies of
# the bundled example, each with another saturated conductivity of the topsoil, waits, merges
# the summaries, compares every case with a local run, and stops the daemons it started. The
# system's own Slurm and munge configuration is not used or changed.
#
# Usage: scripts/slurm-check.sh   (env: ORVAN=build/orvan TASKS=4 TIMEOUT=120)
# Exit status 0 when every case completed on the cluster and equals its local run.
set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin"
root="$(cd "$(dirname "$0")/.." && pwd)"
orvan="$(realpath "${ORVAN:-$root/build/orvan}")"
tasks="${TASKS:-4}"
timeout="${TIMEOUT:-120}"
copies=16
[ -x "$orvan" ] || { echo "slurm-check: no program at $orvan (build it first, or set ORVAN)" >&2; exit 2; }

say() { echo "slurm-check: $*"; }

# --- packages ---------------------------------------------------------------------------------
missing=()
for p in slurmctld slurmd slurm-client munge; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- a temporary home for everything ----------------------------------------------------------
tmp="$(mktemp -d /tmp/orvan-slurm-check.XXXXXX)"
chmod 700 "$tmp"
pids=()
cleanup() {
  local status=$?
  # Stop only the daemons started here, by their process ids, and wait for them.
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  if [ $status -ne 0 ] && [ -d "$tmp" ]; then
    for log in "$tmp"/log/*.log; do [ -f "$log" ] && { echo "--- $log (last lines)"; tail -n 15 "$log"; }; done
  fi
  rm -rf "$tmp"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mkdir -p "$tmp"/{munge,log,state,spool,cases,local,summaries}

# A free port of 127.0.0.1: nothing answers on it.
free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$((20000 + RANDOM % 30000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
  echo "slurm-check: no free port found" >&2
  return 1
}

# --- munge ------------------------------------------------------------------------------------
dd if=/dev/urandom of="$tmp/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$tmp/munge/munge.key"
socket="$tmp/munge/munge.socket"
munged --foreground --force --key-file="$tmp/munge/munge.key" --socket="$socket" \
  --pid-file="$tmp/munge/munged.pid" --log-file="$tmp/log/munged.log" --seed-file="$tmp/munge/munged.seed" \
  </dev/null >>"$tmp/log/munged.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { say "munged did not start"; exit 1; }
munge --socket="$socket" -n | unmunge --socket="$socket" >/dev/null || { say "munge does not work"; exit 1; }

# --- slurm ------------------------------------------------------------------------------------
cpus=$(nproc)
[ "$cpus" -gt 4 ] && cpus=4
ctld_port=$(free_port)
slurmd_port=$(free_port)
while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(free_port); done
node=orvancheck
conf="$tmp/slurm.conf"
cat >"$conf" <<CONF
ClusterName=orvancheck
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$(id -un)
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool/%n
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd-%n.pid
SlurmctldLogFile=$tmp/log/slurmctld.log
SlurmdLogFile=$tmp/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
ReturnToService=2
MaxArraySize=1001
NodeName=$node NodeHostname=$(hostname) NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=2000 State=UNKNOWN
PartitionName=check Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$conf"
slurmctld -D -i -f "$conf" </dev/null >>"$tmp/log/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N "$node" -f "$conf" </dev/null >>"$tmp/log/slurmd.out" 2>&1 &
pids+=($!)
ready=""
for _ in $(seq 1 100); do
  state=$(sinfo -h -N -n "$node" -o '%t' 2>/dev/null || true)
  case "$state" in idle*|mix*|alloc*) ready=1; break ;; esac
  sleep 0.2
done
[ -n "$ready" ] || { say "the node did not come up (state '${state:-none}')"; sinfo -N -l || true; exit 1; }
say "slurm $(sinfo -V | awk '{print $2}') up: node $node with $cpus CPUs, slurmctld on port $ctld_port"

# --- the cases --------------------------------------------------------------------------------
for i in $(seq 1 $copies); do
  case="$tmp/cases/field$i"
  cp -r "$root/examples/bare_soil" "$case"
  ksat=$((4 + 2 * i))  # saturated conductivity of the topsoil, 6..36 cm/d
  sed -i "s/^cofgen3 = [0-9.]*/cofgen3 = $ksat.0/" "$case/topsoil.sol"
  grep -q "^cofgen3 = $ksat.0" "$case/topsoil.sol" || { say "could not set the conductivity of field$i"; exit 1; }
  cp -r "$case" "$tmp/local/field$i"
  echo "field$i" >>"$tmp/cases/list.txt"
done
# The same cases run one by one, each on its own.
for i in $(seq 1 $copies); do
  (cd "$tmp/local/field$i" && "$orvan" >/dev/null) || { say "local run of field$i failed"; exit 1; }
done

# --- the job array ----------------------------------------------------------------------------
per_task=$((cpus / 2 > 0 ? cpus / 2 : 1))
start=$(date +%s)
job=$(ORVAN="$orvan" sbatch --parsable --array="1-$tasks" --cpus-per-task="$per_task" --chdir="$tmp" \
  --output="$tmp/log/array-%A_%a.out" "$root/scripts/slurm-batch.sbatch" "$tmp/cases/list.txt" "$tmp/summaries")
say "submitted job array $job: $tasks tasks of $per_task CPUs over $copies cases"
while [ -n "$(squeue -h -j "$job" 2>/dev/null)" ]; do
  if [ $(($(date +%s) - start)) -gt "$timeout" ]; then
    say "the array did not finish within $timeout s"; squeue -j "$job" || true; scancel "$job" || true; exit 1
  fi
  sleep 0.5
done
say "array finished in $(($(date +%s) - start)) s"
for f in "$tmp"/log/array-*.out; do sed "s|^|  $(basename "$f"): |" "$f"; done

# --- results ----------------------------------------------------------------------------------
summaries=("$tmp"/summaries/summary-*.csv)
[ ${#summaries[@]} -eq "$tasks" ] && [ -f "${summaries[0]}" ] ||
  { say "expected $tasks summaries, found: $(ls "$tmp/summaries")"; exit 1; }
"$orvan" batch --merge --summary "$tmp/all.csv" "${summaries[@]}"
rows=$(($(wc -l <"$tmp/all.csv") - 1))
completed=$(grep -c ',completed,0,' "$tmp/all.csv" || true)
cut -d, -f1-9 "$tmp/all.csv" | sed 's/^/  /'
[ "$rows" -eq $copies ] && [ "$completed" -eq $copies ] ||
  { say "$completed of $rows cases completed, $copies expected"; exit 1; }
differ=0
for i in $(seq 1 $copies); do
  # The log carries the time of the run on its "Generated on:" line; everything else must match.
  if ! diff -r -I '^ Generated on:' "$tmp/cases/field$i" "$tmp/local/field$i" >"$tmp/diff.txt"; then
    say "field$i differs from its local run:"; head -20 "$tmp/diff.txt"; differ=1
  fi
done
[ $differ -eq 0 ] || exit 1
say "passed: $copies cases over $tasks array tasks, all completed, every file equal to a local run's"
