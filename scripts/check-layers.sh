#!/usr/bin/env bash
# The house rules the compiler cannot see, checked over the sources:
#
#   includes       every quoted include points down the layers
#                  engine -> binding -> ui -> base -> print -> domains -> shell;
#                  no domain includes the shell (app/).
#   window-writes  no window file opens a cursor for update: windows gather
#                  input and show results, the store work is in the rules and
#                  store functions of their folder.
#
# Usage: check-layers.sh SOURCE_DIR [includes|window-writes|all]
# Prints every breach as file:line and exits 1 when there is any.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: check-layers.sh SOURCE_DIR [includes|window-writes|all]" >&2
  exit 2
fi
src="$1"
what="${2:-all}"
cd "$src"

# The layer of each folder; a file may include headers of its own layer or
# below. The domains share a layer: they may use each other (the report
# centre opens the detail lists, the settlement the subcontract rules), but
# none may reach up into the shell.
declare -A layer=(
  [engine]=0 [binding]=1 [ui]=2 [base]=3 [print]=4
  [masterdata]=5 [attendance]=5 [salary]=5 [reports]=5 [backup]=5
  [app]=6 [tools]=6 [bench]=6 [tests]=7
)
folders="engine binding ui base print masterdata attendance salary reports backup app tools bench"

# Where each header lives. Include paths are flat (every folder is an include
# directory of its library), so a header's name is unique across the folders.
declare -A home=()
for dir in $folders; do
  while IFS= read -r f; do
    home[$(basename "$f")]=$dir
  done < <(find "$dir" -name '*.h' -not -path '*/build*')
done

status=0

check_includes() {
  local f n name target dir rest
  # One grep over every source: "file:line:#include "name"".
  while IFS= read -r hit; do
    f=${hit%%:*}; rest=${hit#*:}; n=${rest%%:*}
    dir=${f%%/*}
    name=${hit#*\"}; name=${name%%\"*}
    # A relative include names its folder.
    if [[ "$name" == */* ]]; then
      target=$(realpath -m --relative-to=. "$(dirname "$f")/$name" | cut -d/ -f1)
    else
      target="${home[$name]:-}"
    fi
    [[ -z "$target" || -z "${layer[$target]:-}" ]] && continue
    if (( layer[$target] > layer[$dir] )); then
      echo "$f:$n: $dir/ includes $target/ ($name)"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include "' --include='*.h' --include='*.cpp' $folders || true)
}

# A window file: one named T<Name>.cpp/.h (the windows' naming), or one that
# includes a window base or a Qt dialog or widget header.
is_window_file() {
  local f=$1
  [[ $(basename "$f") =~ ^T[A-Z][A-Za-z0-9]*\.(cpp|h)$ ]] && return 0
  grep -qE '#include ("(FormBase|ListFormBase|DetailFormBase)\.h"|<Q(Dialog|Widget|MainWindow)>)' "$f"
}

check_window_writes() {
  local dir f
  for dir in ui base print masterdata attendance salary reports backup app; do
    while IFS= read -r f; do
      is_window_file "$f" || continue
      if grep -nE 'dbCursorForUpdate|forUpdate' "$f" | sed "s|^|$f:|" | grep .; then
        status=1
      fi
    done < <(find "$dir" \( -name '*.h' -o -name '*.cpp' \) -not -path '*/build*')
  done
}

case "$what" in
  includes) check_includes ;;
  window-writes) check_window_writes ;;
  all) check_includes; check_window_writes ;;
  *) echo "unknown check: $what" >&2; exit 2 ;;
esac
exit $status
