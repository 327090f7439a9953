#!/bin/sh
# record_opponents.sh TARNWICK > opponents.json: the computer opponents' results, each the
# final score of a whole headless battle round of the game (its own seed and a fixed pattern
# of moves, then the round runs out). --seed-opponents reads the file this writes.
set -eu
bin="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names="Mirela Stonewright|Tobias Quarrel|Ines Pebbleton|Garrick Flint|Oona Marsh|Perrin Slate|Wren Hollis"
patterns="L,D,R,R,D,D,T,L,D,R,D,T,D,L,L,D,R,R,R,D
T,D,L,D,R,D,R,R,D,L,L,L,D,T,T,D
D,L,D,R,D,L,L,D,R,R,D,T,D
R,R,D,L,L,D,T,R,D,L,D,R,R,R,D,L,L,L,D
L,L,D,R,R,D,D,T,D
T,L,D,T,R,D,D,L,L,D,R,R,R,D
D,D,L,R,D,T,L,L,D,R,D"
printf '{"recorded_with": "sh service/record_opponents.sh build/bin/tarnwick",\n "opponents": [\n'
i=0
echo "$patterns" | while IFS= read -r pattern; do
  i=$((i + 1))
  name=$(echo "$names" | cut -d'|' -f"$i")
  script="$work/round$i.script"
  : > "$script"
  # The pattern again and again until the round ends, then the rest of its 300 seconds.
  for _ in $(seq 1 12); do
    echo "$pattern" | tr ',' '\n' | sed 's/^/move /' >> "$script"
  done
  printf 'wait 310\nstate\n' >> "$script"
  state=$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --headless --seed "$((100 + i))" \
    --data-dir "$work/p$i" --skip-tutorials --mode battle --script "$script" | tail -n 1)
  score=$(printf '%s' "$state" | sed -n 's/.*"score":\([0-9]*\).*/\1/p')
  [ -n "$score" ] || { echo "record_opponents: no score in round $i" >&2; exit 1; }
  [ "$i" -gt 1 ] && printf ',\n'
  printf '  {"id": "cpu-%d", "name": "%s", "seed": %d, "score": %s}' "$i" "$name" "$((100 + i))" "$score"
done
printf '\n]}\n'
