#!/usr/bin/env bash
# Processes side by side, as a user runs them: `kestreldir search` against `rg -i -c` over the
# same 1,000,000 subscribers of area 04 as UTF-8 lines, with the record file in index order and
# in a shuffled order, for keywords that match nothing (some of letters common in Vietnamese
# names and addresses, some of rare ones); the plain pass as a process of its own; the cost of
# --fold; the search of every area; and lookup - over a million numbers.
#
#   bench/search.sh [BUILD-FOLDER]        (default build/default; make bench-search builds it)
#
# Each figure is the median wall time of RUNS runs (default 11), the programs run in turn
# within each round so that a busy machine slows all of them alike; each row ends with the
# machine's load (1-minute average) when it was measured. The first table sets full listings,
# one core, ten million entries and the start against ripgrep, the floor (the record file
# mapped and read whole on every core, kcb_bench_data floor) and /bin/true; it lays 3,000,000
# and 10,000,000 subscribers of 04 as well (about 3 GB in the temporary folder, a minute).

set -euo pipefail

build=${1:-build/default}
runs=${RUNS:-11}
kestreldir=$build/tools/kestreldir/kestreldir
benchdata=$build/bench/kcb_bench_data
benchmarks=$build/bench/kcb_bench
program=$build/app/kestrelcallerbox
for binary in "$kestreldir" "$benchdata" "$benchmarks" "$program"; do
  [[ -x $binary ]] || { echo "search.sh: $binary is missing (make bench-search builds it)" >&2; exit 2; }
done
command -v rg >/dev/null || { echo "search.sh: rg is not installed (make bench-deps installs it)" >&2; exit 2; }
programs=("$kestreldir" "$program" "$benchdata" "$(command -v rg)" /bin/true)

work=$(mktemp -d "${TMPDIR:-/tmp}/kcb-search-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The orders of records that one-core passes keep go with the data, not into the user's cache.
export XDG_CACHE_HOME=$work/cache
"$benchdata" lay "$work"
"$benchdata" area "$work/3m" 3000000
"$benchdata" area "$work/10m" 10000000
# Written out before the first row, so that no row runs while the files go to the disk.
sync

# Drops every file of the folders and files given from the page cache and reads it back whole,
# in order, as a file is read once. How the cache holds a file depends on how its pages came
# there (written, read through a mapping, read in order, or dropped by the machine and read
# again) and changes what mapping it costs by more than two times here, whatever reads it.
# Every file a row compares is put in this one state just before the row, so that its ratio is
# the programs' and not the cache's.
settle() {
  local path paths=()
  for path in "$@"; do [[ -e $path ]] && paths+=("$path"); done
  find "${paths[@]}" -type f -print0 | while IFS= read -r -d '' file; do
    sync -- "$file"
    dd if="$file" iflag=nocache count=0 status=none
    cat -- "$file" >/dev/null
  done
}

# Keywords that no name or address of the sample holds, with or without marks: common letters
# first, then rare ones.
keywords=("thi nhan" "tran thi hong nhung" "Nguyễn Thanh Hoàng Anh" "Hà Nội Thanh" "Quỳnh Zx" "ưởng xy" "qqj")

# Milliseconds of one run of the command, its output dropped.
once() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  echo "$(( (${end/./} - ${start/./}) ))" | awk '{printf "%.2f", $1 / 1000}'
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# Milliseconds of CPU (user and system) of one run.
cpu() {
  local TIMEFORMAT='%3U %3S'
  { time "$@" >/dev/null 2>&1 || true; } 2>&1 | awk '{printf "%.2f", ($1 + $2) * 1000}'
}

load() { awk '{print $1}' /proc/loadavg; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }

# The medians of the commands given (separated by ";;"), run in turn RUNS times: "m1 m2 ...".
medians() {
  local commands=() current=() i r
  for arg in "$@"; do
    if [[ $arg == ";;" ]]; then commands+=("$(printf '%q ' "${current[@]}")"); current=(); else current+=("$arg"); fi
  done
  commands+=("$(printf '%q ' "${current[@]}")")
  local -A times=()
  for ((r = 0; r < runs; r++)); do
    for i in "${!commands[@]}"; do times[$i]+="$(eval "once ${commands[$i]}") "; done
  done
  local out=()
  for i in "${!commands[@]}"; do out+=("$(median ${times[$i]})"); done
  echo "${out[@]}"
}

search() { "$kestreldir" --data "$work/$1" search "${@:2}" --name --address --page-size 100 --time-budget 1000000; }

echo "Machine: $(nproc) cores, $(awk -F': *' '/model name/ {print $2; exit}' /proc/cpuinfo), $(uname -sr)"
echo "$("$kestreldir" --version | awk 'NR == 1'), $(rg --version 2>/dev/null | awk 'NR == 1'), runs: $runs"
echo "Data: 1,000,000 subscribers of 04 ($(stat -c %s "$work/ordered/A04.vns") bytes of records,"\
     "$(stat -c %s "$work/04.txt") bytes of text lines)"
echo

# The rows of the speed work: a listing of every match, one core, ten million entries, the start.
page=(--name --address --page-size 100 --time-budget 1000000)
listing() { "$kestreldir" --data "$1" search --area 4 --all "${page[@]}" "$2"; }
onePage() { "$kestreldir" --data "$1" search --area 4 "${page[@]}" qqxzzq; }
echo "| Case | kestreldir | ripgrep (rg -i -c) | ratio | floor | load |"
echo "|---|---|---|---|---|---|"
listingRow() {
  settle "$work/$2" "$4" "$XDG_CACHE_HOME"
  read -r k g < <(medians listing "$work/$2" "$3" ";;" rg -i -c "$3" "$4")
  echo "| \`search --all $3\`, $1 | $k ms | $g ms | $(ratio "$k" "$g") | | $(load) |"
}
listingRow "1M, real order" shuffled "Nguyễn" "$work/04.txt"
listingRow "3M, real order" 3m/shuffled "Kim" "$work/3m/04.txt"
listingRow "1M, index order" ordered "Nguyễn" "$work/04.txt"
listingRow "3M, index order" 3m/ordered "Kim" "$work/3m/04.txt"
pageRow() {
  local label=$1 folder=$2 text=$3
  shift 3
  settle "$folder" "$text" "$XDG_CACHE_HOME" "${programs[@]}"
  read -r k g f < <(medians "$@" "$kestreldir" --data "$folder" search --area 4 "${page[@]}" qqxzzq ";;" \
                            "$@" rg -i -c qqxzzq "$text" ";;" "$@" "$benchdata" floor "$folder")
  echo "| one page \"qqxzzq\", $label | $k ms | $g ms | $(ratio "$k" "$g") | $f ms ($(ratio "$k" "$f")) | $(load) |"
}
for size in 1M 3M 10M; do
  case $size in 1M) dir=$work text=$work/04.txt ;; 3M) dir=$work/3m text=$work/3m/04.txt ;; 10M) dir=$work/10m text=$work/10m/04.txt ;; esac
  # The order of records that one-core passes keep is made before the rows, so that they all
  # read it back as it stands after settle.
  taskset -c 0 "$kestreldir" --data "$dir/shuffled" search --area 4 "${page[@]}" qqxzzq >/dev/null || true
  for order in ordered shuffled; do
    name=$([[ $order == ordered ]] && echo "index order" || echo "real order")
    pageRow "$size $name, taskset -c 0" "$dir/$order" "$text" taskset -c 0
    pageRow "$size $name, all $(nproc) cores" "$dir/$order" "$text"
  done
done
# A one-core pass in real order first puts the area's entries in the order of their records and
# keeps that order (the rows above read it back): what the first page costs.
firstPage() { rm -rf "$XDG_CACHE_HOME"; taskset -c 0 "$kestreldir" --data "$1" search --area 4 "${page[@]}" qqxzzq; }
for size in 1M 10M; do
  case $size in 1M) dir=$work text=$work/04.txt ;; 10M) dir=$work/10m text=$work/10m/04.txt ;; esac
  settle "$dir/shuffled" "$text"
  read -r k g < <(medians firstPage "$dir/shuffled" ";;" taskset -c 0 rg -i -c qqxzzq "$text")
  echo "| first one page \"qqxzzq\" of $size real order, taskset -c 0, its order of records made and kept | $k ms | $g ms | $(ratio "$k" "$g") | | $(load) |"
done
# The two orders of 10M against each other in turn, within one row: the rows above set each
# order against ripgrep, and the machine's speed moves between rows by more than the orders
# differ (the floor at 10M took 38 ms in one row and 75 ms in the next).
settle "$work/10m/ordered" "$work/10m/shuffled" "$XDG_CACHE_HOME" "${programs[@]}"
for cores in one all; do
  pin=() label="all $(nproc) cores"
  [[ $cores == one ]] && pin=(taskset -c 0) label="taskset -c 0"
  read -r s o < <(medians "${pin[@]}" "$kestreldir" --data "$work/10m/shuffled" search --area 4 "${page[@]}" qqxzzq ";;" \
                          "${pin[@]}" "$kestreldir" --data "$work/10m/ordered" search --area 4 "${page[@]}" qqxzzq)
  echo "| one page \"qqxzzq\", 10M, $label, real order / index order in turn | $s ms / $o ms | | $(ratio "$s" "$o") | | $(load) |"
done
# What mapping the two files costs before anything is read, both settled alike: the rows of
# the two orders above are only comparable while this ratio stays near 1.
for size in 1M 10M; do
  case $size in 1M) dir=$work ;; 10M) dir=$work/10m ;; esac
  settle "$dir/ordered" "$dir/shuffled"
  read -r o s < <(medians "$benchdata" map "$dir/ordered" ";;" "$benchdata" map "$dir/shuffled")
  echo "| mapping both files of 04 (all pages) and unmapping them, $size, index order / real order | $o ms / $s ms | | $(ratio "$s" "$o") | | $(load) |"
done
for size in 1M 10M; do
  case $size in 1M) dir=$work/shuffled text=$work/04.txt ;; 10M) dir=$work/10m/shuffled text=$work/10m/04.txt ;; esac
  settle "$dir" "$text" "$XDG_CACHE_HOME"
  kc=() gc=()
  for ((r = 0; r < runs; r++)); do kc+=("$(cpu onePage "$dir")"); gc+=("$(cpu rg -i -c qqxzzq "$text")"); done
  k=$(median "${kc[@]}") g=$(median "${gc[@]}")
  echo "| CPU time (user + system) of one page, $size real order | $k ms | $g ms | $(ratio "$k" "$g") | | $(load) |"
done
number=$(head -1 "$work/numbers.txt" | tr -d '\n')
# The programs' own files too: the build's output lies in the page cache as the linker wrote it,
# in small pieces, where an installed copy is read in as a whole; the start of a lookup took
# some 6 % longer from the former. /bin/true is settled alike.
settle "$work/ordered" "${programs[@]}"
# The starts take a few milliseconds each, and a burst of the machine's other work moves the
# median of a few: they are timed over five times the runs.
read -r k t < <(runs=$((runs * 5)) medians "$kestreldir" --data "$work/ordered" lookup "$number" ";;" /bin/true)
echo "| \`kestreldir lookup N\` (process) | $k ms | /bin/true $t ms | $(ratio "$k" "$t") | | $(load) |"
# A number the area does not hold: the index is then read whole, to tell whether it is in order.
read -r k t < <(runs=$((runs * 5)) medians "$kestreldir" --data "$work/ordered" lookup 0499999999 ";;" /bin/true)
echo "| \`kestreldir lookup N\`, N not held (process) | $k ms | /bin/true $t ms | $(ratio "$k" "$t") | | $(load) |"
read -r k t < <(runs=$((runs * 5)) medians "$program" --version ";;" /bin/true)
echo "| \`kestrelcallerbox --version\` | $k ms | /bin/true $t ms | $(ratio "$k" "$t") | | $(load) |"
settled=$("$benchmarks" --benchmark_filter='BM_ProgramStartUntilSettled' --benchmark_repetitions="$runs" \
          --benchmark_report_aggregates_only=true 2>/dev/null | awk '/_median/ {print $2}')
echo "| \`kestrelcallerbox\` start until settled in its tray (BM_ProgramStartUntilSettled) | $settled ms | /bin/true $t ms | $(ratio "$settled" "$t") | | $(load) |"
echo

for keyword in "${keywords[@]}"; do
  for order in ordered shuffled; do
    for fold in "" --fold; do
      if search "$order" --area 4 $fold "$keyword" >/dev/null; then echo "search.sh: '$keyword' matches" >&2; exit 2; fi
    done
  done
  if rg -i -q "$keyword" "$work/04.txt"; then echo "search.sh: rg finds '$keyword'" >&2; exit 2; fi
done

settle "$work/ordered" "$work/shuffled" "$work/04.txt"
echo "| Keyword | kestreldir, index order | kestreldir, shuffled | rg -i -c | --fold, index order | --fold, shuffled |"
echo "|---|---|---|---|---|---|"
for keyword in "${keywords[@]}"; do
  ordered=() shuffled=() ripgrep=() foldOrdered=() foldShuffled=()
  for ((r = 0; r < runs; r++)); do
    ordered+=("$(once search ordered --area 4 "$keyword")")
    shuffled+=("$(once search shuffled --area 4 "$keyword")")
    ripgrep+=("$(once rg -i -c "$keyword" "$work/04.txt")")
    foldOrdered+=("$(once search ordered --area 4 --fold "$keyword")")
    foldShuffled+=("$(once search shuffled --area 4 --fold "$keyword")")
  done
  echo "| $keyword | $(median "${ordered[@]}") ms | $(median "${shuffled[@]}") ms | $(median "${ripgrep[@]}") ms" \
       "| $(median "${foldOrdered[@]}") ms | $(median "${foldShuffled[@]}") ms |"
done
echo

# The plain pass takes seconds: one run of it per order, beside the median of the engine's.
keyword=${keywords[0]}
echo "| Plain pass, '$keyword' | plain | kestreldir | times faster |"
echo "|---|---|---|---|"
for order in ordered shuffled; do
  plain=$(once "$benchdata" literal "$work/$order" "$keyword")
  times=()
  for ((r = 0; r < runs; r++)); do times+=("$(once search "$order" --area 4 "$keyword")"); done
  engine=$(median "${times[@]}")
  echo "| $order | $plain ms | $engine ms | $(awk -v p="$plain" -v e="$engine" 'BEGIN {printf "%.0f", p / e}') |"
done
echo

# Every area at once against one process per area, over all the areas laid.
areas=$(cd "$work/ordered" && ls A0*.idx | sed 's/^A0\([0-9]*\)\.idx$/\1/' | sort -n | tr '\n' ' ')
entries=$(( $(cat "$work"/ordered/A0*.idx | wc -c) / 12 ))
echo "| Every area ($entries entries; areas $areas) | --area all | one process per area, in turn |"
echo "|---|---|---|"
for order in ordered shuffled; do
  all=() each=()
  for ((r = 0; r < runs; r++)); do
    all+=("$(once search "$order" --area all "$keyword")")
    start=$EPOCHREALTIME
    for area in $areas; do search "$order" --area "$area" "$keyword" >/dev/null || true; done
    end=$EPOCHREALTIME
    each+=("$(echo "$(( ${end/./} - ${start/./} ))" | awk '{printf "%.2f", $1 / 1000}')")
  done
  echo "| $order | $(median "${all[@]}") ms | $(median "${each[@]}") ms |"
done
echo

numbers=$(wc -l < "$work/numbers.txt")
echo "| lookup - ($numbers numbers of 04, one in ten not held, in no order) | wall time | numbers a second |"
echo "|---|---|---|"
for format in text json; do
  times=()
  json=()
  [[ $format == json ]] && json=(--json)
  for ((r = 0; r < (runs + 1) / 2; r++)); do
    start=$EPOCHREALTIME
    "$kestreldir" --data "$work/ordered" "${json[@]}" lookup - < "$work/numbers.txt" >/dev/null || true
    end=$EPOCHREALTIME
    times+=("$(echo "$(( ${end/./} - ${start/./} ))" | awk '{printf "%.2f", $1 / 1000}')")
  done
  ms=$(median "${times[@]}")
  echo "| $format | $ms ms | $(awk -v n="$numbers" -v t="$ms" 'BEGIN {printf "%.0f", n / t * 1000}') |"
done
