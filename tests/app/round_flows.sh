#!/bin/sh
# Rounds a player plays from start to result, as scripts under tests/app/flows that a reader can
# run by hand: round_flows.sh TARNWICK CASE. Every run starts from a fresh player folder.
set -eu
bin="$1"
case_name="$2"
flows="$(cd "$(dirname "$0")" && pwd)/flows"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/xdg"
cd "$work"

fail() { echo "$case_name: $*" >&2; exit 1; }
# dump_record DIR: the saved record, read by a start that runs to the home menu and stops.
dump_record() {
  : > no-commands.script
  "$bin" --headless --data-dir "$1" --no-splash --script no-commands.script --dump-record
}
# Line N of a file of states.
line() { sed -n "$2p" "$1"; }
has() { printf '%s' "$1" | grep -q -- "$2"; }
decimal() { printf '%s' "$1" | sed -n "s/.*\"$2\":\([0-9.-]*\).*/\1/p"; }
between() { awk -v a="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(a != "" && a >= lo && a <= hi) }'; }

# play SCRIPT ARGS...: the script's states in states.txt, the record afterwards in record.txt.
play() {
  script="$1"
  shift
  "$bin" --headless --data-dir player --script "$flows/$script" "$@" > states.txt ||
    fail "$script: exit $?"
  dump_record player > record.txt
}

case "$case_name" in
single_tutorial)
  play single_tutorial.script --seed 1 --mode single
  before=$(line states.txt 1)
  after=$(line states.txt 2)
  has "$before" '"items":{[^}]*"9":1' || fail "item 9 before the last page: $before"
  has "$after" '"items":{[^}]*"9":2' || fail "the tutorial did not give one item 9: $after"
  has "$after" '"result":null' || fail "the round ended: $after"
  grep -q '"tutorial":1' record.txt || fail "the tutorial is not marked seen: $(cat record.txt)"
  # Seen once: the next round starts at once, and its first drop lands.
  printf 'move D\nstate\n' > again.txt
  "$bin" --headless --seed 2 --mode single --data-dir player --script again.txt > again-states.txt
  has "$(line again-states.txt 1)" '"board":\[\(\[[0-9,]*\],\)\{8\}\[[0-9,]*[1-9]' ||
    fail "the tutorial started again: $(cat again-states.txt)"
  ;;

campaign_level_1)
  play campaign_level_1.script --seed 3 --mode campaign --level 1 --skip-tutorials
  end=$(line states.txt 1)
  has "$end" '"layers":\["MissionCompleteLayer"\]' || fail "no level-end screen: $end"
  has "$end" '"result":"won"' || fail "not won: $end"
  has "$end" '"targets":{"1":0}' || fail "the score target is open: $end"
  grep -q '"campaign_mode":{"map":\[{"finish":1,"id":1,' record.txt ||
    fail "level 1 is not recorded as finished: $(cat record.txt)"
  grep -q '{"finish":0,"id":2,' record.txt || fail "level 2 is not unlocked: $(cat record.txt)"
  ;;

campaign_turn_limit)
  play campaign_turn_limit.script --seed 1 --mode campaign --level 19 --skip-tutorials
  end=$(line states.txt 1)
  has "$end" '"result":"failed"' || fail "not failed: $end"
  has "$end" '"targets":{"2":1,"6":0}' || fail "not failed by its turns: $end"
  has "$end" '"layers":\["MissionCompleteLayer"\]' || fail "no level-end screen: $end"
  grep -q '"id":20,' record.txt && fail "a failed level opened the next one: $(cat record.txt)"
  ;;

puzzle_1)
  play puzzle_1.script --seed 5 --mode puzzle --level 1 --skip-tutorials
  end=$(line states.txt 1)
  has "$end" '"result":"won"' || fail "not won: $end"
  has "$end" '"layers":\["MissionCompleteLayer"\]' || fail "no level-end screen: $end"
  grep -q '"puzzle_mode":{[^}]*"finish":1,"id":1,' record.txt ||
    fail "puzzle 1 is not recorded as finished: $(cat record.txt)"
  ;;

time_attack)
  play time_attack.script --seed 2 --mode time-attack --skip-tutorials
  mid=$(line states.txt 1)
  out=$(line states.txt 2)
  shown=$(line states.txt 3)
  between "$(decimal "$mid" clock)" 145 152 || fail "the clock is off at half time: $mid"
  has "$mid" '"result":null' || fail "over at half time: $mid"
  has "$out" '"result":"over"' || fail "the clock did not end the round: $out"
  has "$shown" '"layers":\["GameOverLayer"\]' || fail "no game-over screen: $shown"
  ;;

items_bought_chosen_used)
  # The shop and the ring on the widget bench, then a round on a stored board with the item.
  "$bin" --headless --demo widgets --skip-tutorials --data-dir player \
    --script "$flows/buy_and_choose.script" > bought.txt || fail "buying: exit $?"
  shop=$(line bought.txt 1)
  round=$(line bought.txt 2)
  has "$shop" '"gems":76,"items":{"1":3,"2":4,' || fail "two of item 2 not bought for 24: $shop"
  has "$round" '"scene":"GameLayer"' || fail "the ring's OK started no round: $round"
  # Item 2 clears the row it lands in: the row above the floor goes, the floor stays.
  printf '[[3,4,0,4,3,4],[1,2,1,2,1,2]]' > board.json
  "$bin" --headless --seed 4 --skip-tutorials --data-dir player --board board.json \
    --script "$flows/use_item.script" > used.txt || fail "using: exit $?"
  dump_record player > record.txt
  used=$(line used.txt 1)
  has "$used" '\[0,0,0,0,0,0\],\[1,2,1,2,1,2\]\]' || fail "the row was not cleared: $used"
  has "$used" '"items":{"1":3,"2":3,' || fail "the item was not spent: $used"
  grep -q '"item_list":\[2\]' record.txt || fail "the ring's choice was not kept: $(cat record.txt)"
  grep -q '"2":{"id":2,"value":3}' record.txt || fail "the count was not saved: $(cat record.txt)"
  ;;

home_first_day)
  play home_first_day.script --seed 1
  lesson=$(line states.txt 2)
  taught=$(line states.txt 3)
  home=$(line states.txt 4)
  dialogs=$(line states.txt 5)
  back=$(line states.txt 6)
  has "$(line states.txt 1)" '"scene":"HomeLayer"' || fail "the tutorial did not start on the menu"
  has "$lesson" '"lives":5,"maxType":12,"mode":0,.*"scene":"GameLayer"' ||
    fail "the ring's OK did not start the lesson for free: $lesson"
  has "$taught" '"items":{[^}]*"9":2' || fail "the lesson gave no item 9: $taught"
  has "$home" '"layers":\[\].*"scene":"HomeLayer"' || fail "quitting did not reach the menu: $home"
  has "$dialogs" '"layers":\[\].*"scene":"HomeLayer"' || fail "a dialog stayed open: $dialogs"
  has "$back" '"layers":\[\].*"scene":"HomeLayer"' || fail "the endless round did not quit home: $back"
  grep -q '"endless_info":1' record.txt || fail "the endless introduction was not seen"
  grep -q '"tutorial":1' record.txt || fail "the tutorial is not marked seen"
  ;;

campaign_from_home)
  play campaign_from_home.script --seed 3 --skip-tutorials
  has "$(line states.txt 1)" '"scene":"MapLayer"' || fail "no map: $(line states.txt 1)"
  round=$(line states.txt 2)
  won=$(line states.txt 3)
  map=$(line states.txt 4)
  has "$round" '"lives":4,.*"mode":3,.*"scene":"GameLayer"' || fail "no level for a life: $round"
  has "$won" '"layers":\["MissionCompleteLayer"\].*"result":"won"' || fail "not won: $won"
  has "$map" '"layers":\["InformationLayer"\].*"scene":"MapLayer"' ||
    fail "the map did not show level 2's dialog: $map"
  grep -q '{"finish":0,"id":2,' record.txt || fail "level 2 is not open: $(cat record.txt)"
  ;;

puzzle_from_home)
  play puzzle_from_home.script --seed 3 --skip-tutorials
  has "$(line states.txt 1)" '"scene":"PuzzlesLayer"' || fail "no puzzles: $(line states.txt 1)"
  round=$(line states.txt 2)
  end=$(line states.txt 3)
  # Puzzle 5 asks for six Leaves in combinations within 15 pieces.
  has "$round" '"mode":4,.*"scene":"GameLayer".*"targets":{"6":15,"9":6}' ||
    fail "not puzzle 5 for a life: $round"
  has "$end" '"layers":\["MissionCompleteLayer"\]' || fail "no result screen: $end"
  has "$end" '"result":"\(won\|failed\)"' || fail "no result: $end"
  ;;

*)
  fail "no such case"
  ;;
esac
echo "$case_name: ok"
