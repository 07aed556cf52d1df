#!/usr/bin/env bash
# Checks the include graph of src/ against the floors of the code, lowest first. A file may
# include files of its own folder and of the floors below its own; the folders of one floor
# (the processes, the commands) never include one another. So no folder includes one that
# includes it back, nothing below run/ includes run/, and only run/, the commands and main.cpp
# reach the processes' routines. Prints every include that breaks the order and exits 1 if any.
set -euo pipefail
cd "$(dirname "$0")/.."

floors=(
  "textfmt"                                                  # the fixed-column notation
  "core"                                                     # dates and tables, error registry, stop, task codes, run state
  "datafile"                                                 # the keyword data-file library
  "model"                                                    # the simulation object, the state of every process
  "soil weather crop irrigation drainage solute_heat output" # the processes
  "run"                                                      # the run: main loop, time control, key file, composition
  "batch check export bmi"                                   # the commands
  "main"                                                     # src/main.cpp
)

declare -A floor_of
for k in "${!floors[@]}"; do
  for folder in ${floors[$k]}; do floor_of[$folder]=$k; done
done

bad=0
while IFS= read -r file; do
  rel=${file#src/}
  folder=${rel%%/*}
  [ "$folder" = "$rel" ] && folder=main
  if [ -z "${floor_of[$folder]+x}" ]; then
    echo "$file: folder '$folder' has no floor in scripts/check-layers.sh"
    bad=1
    continue
  fi
  while IFS= read -r target; do
    [ "$target" = "$folder" ] && continue
    if [ -z "${floor_of[$target]+x}" ]; then
      echo "$file: includes '$target/', which has no floor"
      bad=1
    elif [ "${floor_of[$target]}" -ge "${floor_of[$folder]}" ]; then
      echo "$file: $folder/ may not include $target/"
      bad=1
    fi
  done < <(sed -n -E 's@^[[:space:]]*#[[:space:]]*include[[:space:]]+"([a-z_0-9]+)/.*@\1@p' "$file" | sort -u)
done < <(find src -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sort)

if [ "$bad" -ne 0 ]; then
  echo "check-layers: the include graph breaks the floors of src/"
  exit 1
fi
echo "check-layers: the includes of src/ follow the floors (${#floors[@]} floors)"
