#!/bin/sh
# Scripted runs of the real program (--script, --data-dir, --now, --dump-record, --help, the
# modes and levels), one case per call: script_runs.sh TARNWICK CASE.
set -eu
bin="$1"
case_name="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs keep their player files to themselves, away from the real player's.
export XDG_DATA_HOME="$work/xdg"
cd "$work"

fail() { echo "$case_name: $*" >&2; exit 1; }
# The value of a whole-number key in one line of JSON.
number() { printf '%s' "$1" | sed -n "s/.*\"$2\":\([0-9-]*\).*/\1/p"; }
# The same for a key whose number may have decimals.
decimal() { printf '%s' "$1" | sed -n "s/.*\"$2\":\([0-9.-]*\).*/\1/p"; }
# Whether the first number is below the second (awk: sh has no decimals).
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a + 0 < b + 0) }'; }

case "$case_name" in
same_in_both_backends)
  # Pause button by name, moves, a wait, two hours away, a picture and the state, twice over.
  cat > round.txt <<'EOF'
# the play screen's pause button and the pause dialog's resume, then a little play
tap btn_pause
tap sp_resume
move L
move D   # lands on the bottom row
wait 1.5
background 7200
shot mid.png
state
key Right
swipe 540 700 700 700
state
EOF
  "$bin" --headless --seed 11 --now 1700000000 --data-dir h --mode single --skip-tutorials \
    --script round.txt --dump-state > headless.txt
  SDL_VIDEODRIVER=offscreen "$bin" --seed 11 --now 1700000000 --data-dir w --mode single \
    --skip-tutorials --script round.txt --dump-state > window.txt
  cmp headless.txt window.txt || fail "the window's run differs from the headless one"
  test -s mid.png || fail "no picture"
  [ "$(head -c 4 mid.png | tail -c 3)" = PNG ] || fail "the picture is not a PNG"
  [ "$(wc -l < headless.txt)" -eq 3 ] || fail "expected two states and the dump"
  first=$(head -n 1 headless.txt)
  for key in '"scene":"GameLayer"' '"layers":\[\]' '"lives":5' '"gems":' '"items":{"' \
             '"board":\[\[' '"piece":\[{' '"preview":\[' '"mode":0'; do
    printf '%s' "$first" | grep -q "$key" || fail "the state lacks $key: $first"
  done
  # The dropped piece is on the bottom row.
  printf '%s' "$first" | grep -q '"board":\[\(\[0,0,0,0,0,0\],\)\{8\}\[0,[1-9]' ||
    fail "the piece did not land: $first"
  away=$(( $(number "$first" now) - 1700000000 - 7200 ))
  [ "$away" -ge 1 ] && [ "$away" -le 3 ] || fail "the clock moved $away s besides the 2 h away"
  ;;

bad_lines)
  # Each script goes wrong on its last line: exit 3, a message naming the line, no dump.
  refused() {
    printf "$1" > bad.txt
    code=0
    "$bin" --headless --seed 1 --mode single --skip-tutorials --script bad.txt --dump-state \
      > out.txt 2> err.txt || code=$?
    [ "$code" -eq 3 ] || fail "exit $code for: $1"
    grep -qF "$2" err.txt || fail "no \"$2\" in: $(cat err.txt)"
    [ ! -s out.txt ] || fail "a state was printed for: $1"
  }
  refused 'move L\n# fine\n\njump 3\n' 'line 4 (jump 3): unknown command'
  refused 'wait 0.5\ntap 12\n' 'line 2 (tap 12): tap takes X Y or a node name'
  refused 'tap 10 5000\n' 'line 1 (tap 10 5000): tap X Y: coordinates'
  refused 'wait -1\n' 'line 1 (wait -1): wait takes seconds'
  refused 'key Hyper\n' 'line 1 (key Hyper): no key is called Hyper'
  # Found wrong only when run: no such node, a picture that cannot be written.
  refused 'move D\ntap btn_nothing\nstate\n' 'line 2 (tap btn_nothing): nothing visible'
  refused 'hold btn_play 1\n' 'line 1 (hold btn_play 1): nothing visible'
  refused 'shot no/such/folder/x.png\n' 'line 1 (shot no/such/folder/x.png): could not write'
  code=0
  "$bin" --headless --script missing.txt 2> err.txt || code=$?
  [ "$code" -eq 3 ] && grep -q "cannot read the script $work/missing.txt" err.txt ||
    fail "a missing script: exit $code, $(cat err.txt)"
  code=0
  "$bin" --headless --script "$work" 2> err.txt || code=$?
  [ "$code" -eq 3 ] || fail "a folder as the script: exit $code"
  ;;

data_dir)
  # A missing folder (relative to where we stand) is made and holds the record; the XDG one
  # is never touched.
  mkdir here
  printf 'background 60\n' > away.txt
  # On the play screen: the home menu counts every start in the record.
  (cd here && "$bin" --headless --seed 2 --mode single --data-dir player/one --script ../away.txt \
    --dump-record > ../record.txt)
  test -s here/player/one/preferences.json || fail "no record in the data folder"
  [ ! -e xdg ] || fail "the XDG folder was used"
  grep -q '^{.*"life":5.*"life_time":0' record.txt ||
    fail "not the template record: $(cat record.txt)"
  # The saved record is read back next time, and printed the same.
  "$bin" --headless --mode single --quit-after 0.5 --data-dir here/player/one --dump-record \
    > again.txt
  cmp record.txt again.txt || fail "the record read back differs"
  # A folder that cannot be made is refused.
  touch plain-file
  code=0
  "$bin" --headless --quit-after 0.1 --data-dir plain-file/sub 2> err.txt || code=$?
  [ "$code" -eq 2 ] && grep -q "cannot make the data folder" err.txt ||
    fail "a data folder under a file: exit $code"
  ;;

clock_follows_game_time)
  # --now sets the wall clock; a minute of game time moves it a minute, however fast the run.
  printf 'wait 60\nstate\nbackground 3600\nstate\n' > minute.txt
  "$bin" --headless --seed 3 --now 1700000000 --mode single --skip-tutorials --data-dir d \
    --script minute.txt > states.txt
  first=$(number "$(sed -n 1p states.txt)" now)
  second=$(number "$(sed -n 2p states.txt)" now)
  [ "$first" -ge 1700000060 ] && [ "$first" -le 1700000061 ] || fail "after a minute: $first"
  [ "$second" -eq $((first + 3600)) ] || fail "after an hour away: $second"
  # Without a script too; and without --now the state has no clock in it.
  "$bin" --headless --now 1800000000 --quit-after 30 --data-dir d --dump-state > timed.txt
  [ "$(number "$(cat timed.txt)" now)" -eq 1800000030 ] || fail "--quit-after 30: $(cat timed.txt)"
  "$bin" --headless --quit-after 0.5 --data-dir d --dump-state > plain.txt
  ! grep -q '"now"' plain.txt || fail "a clock without --now"
  ;;

modes_and_levels)
  # A level the store does not have: exit 2 and a message naming it and the mode, no state.
  for mode in campaign puzzle; do
    code=0
    "$bin" --headless --mode "$mode" --level 99999 --data-dir d --dump-state > out.txt \
      2> err.txt || code=$?
    [ "$code" -eq 2 ] || fail "--mode $mode --level 99999: exit $code"
    grep -q "$mode.*99999" err.txt || fail "the message names no level: $(cat err.txt)"
    [ ! -s out.txt ] || fail "a state was printed for a missing level"
  done
  # A bad mode gives the usage with the modes in it.
  code=0
  "$bin" --mode chess 2> err.txt || code=$?
  [ "$code" -eq 2 ] && grep -q 'time-attack' err.txt && grep -q '^usage:' err.txt ||
    fail "--mode chess: exit $code, $(cat err.txt)"
  # Time attack counts down from its limit while the round is on.
  "$bin" --headless --mode time-attack --skip-tutorials --quit-after 2 --data-dir t \
    --dump-state > timed.txt
  state=$(cat timed.txt)
  clock=$(decimal "$state" clock)
  below "$clock" 300 && below 290 "$clock" || fail "time attack's clock after 2 s: $state"
  below 0 "$(decimal "$state" playTime)" || fail "no playTime: $state"
  printf '%s' "$state" | grep -q '"result":null' || fail "a round still on has a result: $state"
  printf '%s' "$state" | grep -q '"mode":1' || fail "not time attack: $state"
  # A campaign level brings its targets; without --level it is level 1.
  "$bin" --headless --seed 4 --mode campaign --level 1 --skip-tutorials --quit-after 1 \
    --data-dir c1 --dump-state > level1.txt
  grep -q '"targets":{"[0-9][0-9]*":[0-9]' level1.txt ||
    fail "no targets in the campaign: $(cat level1.txt)"
  "$bin" --headless --seed 4 --mode 3 --skip-tutorials --quit-after 1 --data-dir c2 \
    --dump-state > default.txt
  cmp level1.txt default.txt || fail "the campaign without --level is not level 1"
  # The single mode has none.
  "$bin" --headless --mode single --skip-tutorials --quit-after 0.5 --data-dir s --dump-state \
    > single.txt
  grep -q '"targets":{}' single.txt || fail "targets in the single mode: $(cat single.txt)"
  # --skip-tutorials is kept in the record.
  : > no-commands.script
  "$bin" --headless --skip-tutorials --no-splash --data-dir r --script no-commands.script \
    --dump-record > record.txt
  for flag in tutorial time_attack_info campaign_info puzzles_info endless_info; do
    grep -q "\"$flag\":1" record.txt || fail "the record lacks $flag 1: $(cat record.txt)"
  done
  ;;

round_results_and_replay)
  # Each round ends its own way; the seeds were picked for the outcome.
  drops=D
  for _ in $(seq 39); do drops="$drops,D"; done
  while read -r seed mode result; do
    "$bin" --headless --seed "$seed" --mode "$mode" --skip-tutorials --data-dir "$mode" \
      --moves "$drops" --dump-state > end.txt
    grep -q "\"result\":\"$result\"" end.txt && grep -q '"isRoundOver":true' end.txt ||
      fail "seed $seed, $mode: not $result: $(cat end.txt)"
  done <<'EOF'
5 single over
5 puzzle won
1 campaign failed
EOF
  # A replay from the game-over dialog puts a new play screen in the scene; the script plays on
  # it and the state reads it.
  for _ in $(seq 40); do echo 'move D'; done > replay.txt
  printf 'wait 3\nstate\ntap sp_replay\nstate\nmove D\n' >> replay.txt
  "$bin" --headless --seed 5 --mode single --skip-tutorials --data-dir p --script replay.txt \
    --dump-state > states.txt
  over=$(sed -n 1p states.txt)
  again=$(sed -n 2p states.txt)
  last=$(sed -n 3p states.txt)
  printf '%s' "$over" | grep -q '"layers":\["GameOverLayer"\].*"result":"over"' ||
    fail "no game-over dialog: $over"
  printf '%s' "$again" | grep -q '"isRoundOver":false.*"layers":\[\].*"scene":"GameLayer"' ||
    fail "the replay is not a new round: $again"
  below "$(decimal "$again" playTime)" 2 || fail "the replay's round is not new: $again"
  printf '%s' "$again" | grep -q '"result":null' || fail "the new round has a result: $again"
  printf '%s' "$last" | grep -q '"board":\[\(\[[0-9,]*\],\)\{8\}\[[0-9,]*[1-9]' ||
    fail "the move after the replay did not land: $last"
  ;;

home_menu)
  # Without --mode the program opens on the home menu and counts the start in the record.
  # A start runs through the loading screen; a script's first command waits for the menu.
  : > no-commands.script
  "$bin" --headless --no-splash --data-dir first --script no-commands.script --dump-state \
    --dump-record > first.txt
  printf '%s' "$(sed -n 1p first.txt)" | grep -q '"scene":"HomeLayer"' ||
    fail "not the home menu: $(sed -n 1p first.txt)"
  printf '%s' "$(sed -n 2p first.txt)" | grep -q '"opengame":1' ||
    fail "the first start is not counted: $(sed -n 2p first.txt)"
  # A round quit from the pause screen lands on the home menu.
  printf 'tap btn_pause\ntap sp_quit\ntap sp_ok\nstate\n' > quit.txt
  "$bin" --headless --seed 6 --mode single --skip-tutorials --data-dir quit --script quit.txt \
    > quit-state.txt
  grep -q '"layers":\[\].*"scene":"HomeLayer"' quit-state.txt ||
    fail "quitting the round did not reach the home menu: $(cat quit-state.txt)"
  # The pause screen's settings button opens the settings over it.
  printf 'tap btn_pause\ntap sp_pause_setting\nstate\n' > settings.txt
  "$bin" --headless --seed 6 --mode single --skip-tutorials --data-dir quit --script settings.txt \
    > settings-state.txt
  grep -q '"layers":\["PauseLayer","SettingLayer"\]' settings-state.txt ||
    fail "no settings over the pause screen: $(cat settings-state.txt)"
  # From the menu: the greyed mode's notice, the item ring and the round it starts for a life,
  # then back through the pause screen and into the endless mode, which costs nothing.
  cat > menu.txt <<'EOF'
tap btn_green
tap sp_pvp
state
tap sp_ok
tap sp_single
state
tap sp_ok
state
tap btn_pause
tap sp_quit
tap sp_ok
tap btn_green
tap sp_endless
state
EOF
  "$bin" --headless --seed 7 --skip-tutorials --data-dir menu --script menu.txt > menu-states.txt
  notice=$(sed -n 1p menu-states.txt)
  ring=$(sed -n 2p menu-states.txt)
  single=$(sed -n 3p menu-states.txt)
  endless=$(sed -n 4p menu-states.txt)
  printf '%s' "$notice" | grep -q '"layers":\["PopupLayer"\].*"scene":"HomeLayer"' ||
    fail "no notice for the greyed mode: $notice"
  printf '%s' "$ring" | grep -q '"layers":\["ItemsLayer"\]' || fail "no item ring: $ring"
  printf '%s' "$single" | grep -q '"lives":4.*"mode":0.*"scene":"GameLayer"' ||
    fail "the ring's OK did not start a single round for a life: $single"
  printf '%s' "$endless" | grep -q '"lives":4.*"mode":2.*"scene":"GameLayer"' ||
    fail "no endless round, or it cost a life: $endless"
  ;;

back_key)
  # The back key (Escape) pauses a round and closes the dialog on top; the pause screen's
  # settings close first. A message popup keeps it to itself and stays.
  printf 'key Escape\nstate\ntap sp_pause_setting\nkey Escape\nstate\nkey Escape\nstate\n' > round.txt
  "$bin" --headless --seed 6 --mode single --skip-tutorials --data-dir back --script round.txt \
    > round-states.txt
  sed -n 1p round-states.txt | grep -q '"layers":\["PauseLayer"\].*"scene":"GameLayer"' ||
    fail "the back key did not pause the round: $(sed -n 1p round-states.txt)"
  sed -n 2p round-states.txt | grep -q '"layers":\["PauseLayer"\]' ||
    fail "the back key did not close only the settings: $(sed -n 2p round-states.txt)"
  sed -n 3p round-states.txt | grep -q '"layers":\[\].*"scene":"GameLayer"' ||
    fail "the back key did not resume the round: $(sed -n 3p round-states.txt)"
  printf 'tap btn_green\ntap sp_pvp\nkey Escape\nstate\ntap sp_ok\ntap sp_single\nkey Escape\nstate\n' \
    > menu.txt
  "$bin" --headless --seed 7 --skip-tutorials --data-dir back --script menu.txt > menu-states.txt
  sed -n 1p menu-states.txt | grep -q '"layers":\["PopupLayer"\]' ||
    fail "the back key closed a message popup: $(sed -n 1p menu-states.txt)"
  sed -n 2p menu-states.txt | grep -q '"layers":\[\].*"scene":"HomeLayer"' ||
    fail "the back key did not close the item ring: $(sed -n 2p menu-states.txt)"
  ;;
start_failed)
  # The game cannot start without its content, or without a picture its first screen needs:
  # exit code 4 and a message, never a quiet 0.
  code=0
  TARNWICK_CONTENT_DIR="$PWD/nowhere" "$bin" --headless --quit-after 1 --data-dir d \
    2> err.txt || code=$?
  [ "$code" -eq 4 ] || fail "no content: exit $code"
  grep -q "content folder is missing" err.txt || fail "no content: $(cat err.txt)"
  # The shipped content less the playfield picture, by links.
  content="$(dirname "$bin")/../content"
  mkdir -p partial/img
  for f in "$content"/*; do [ "$(basename "$f")" = img ] || ln -s "$(cd "$f" 2>/dev/null && pwd || echo "$f")" partial/; done
  for f in "$content"/img/*; do [ "$(basename "$f")" = bg_main.png ] || ln -s "$(cd "$(dirname "$f")" && pwd)/$(basename "$f")" partial/img/; done
  code=0
  TARNWICK_CONTENT_DIR="$PWD/partial" "$bin" --headless --mode single --skip-tutorials \
    --quit-after 1 --data-dir d --dump-state > out.txt 2> err.txt || code=$?
  [ "$code" -eq 4 ] || fail "no playfield picture: exit $code"
  grep -q "the play screen could not be built" err.txt || fail "no message: $(cat err.txt)"
  [ ! -s out.txt ] || fail "a state was printed: $(cat out.txt)"
  ;;

window_place)
  # A window opens at the size it had when the game last closed (and where, when that still
  # fits a display). The offscreen video driver stands in for a desktop.
  export SDL_VIDEODRIVER=offscreen
  "$bin" --no-splash --data-dir w --quit-after 1 > /dev/null 2>&1 || fail "first run: exit $?"
  grep -q '"window_width": *540' w/preferences.json || fail "no size kept: $(cat w/preferences.json)"
  sed -e 's/"window_width": *[0-9]*/"window_width": 500/' \
      -e 's/"window_height": *[0-9]*/"window_height": 700/' w/preferences.json > w/p.json
  mv w/p.json w/preferences.json
  "$bin" --no-splash --data-dir w --quit-after 1 --screenshot shot.png > /dev/null 2>&1 ||
    fail "second run: exit $?"
  # The PNG's header holds its width and height as two 4-byte numbers from byte 16.
  size=$(od -An -tu1 -j16 -N8 shot.png | tr -s ' ' | sed 's/^ //')
  [ "$size" = "0 0 1 244 0 0 2 188" ] || fail "the window was not 500 x 700: $size"
  ;;

save_failed)
  # A save that cannot be written (here: files capped at 512 bytes) is logged once and told
  # to the player over the first screen after the start-up; the run goes on.
  printf 'wait 1\nstate\n' > wait.txt
  (ulimit -f 1; trap '' XFSZ; "$bin" --headless --no-splash --data-dir full --script wait.txt \
    > states.txt 2> err.txt) || fail "exit $?: $(cat err.txt)"
  grep -q '"layers":\[.*"PopupLayer"\],.*"scene":"HomeLayer"' states.txt ||
    fail "the player was not told: $(cat states.txt)"
  [ "$(grep -c 'could not be saved' err.txt)" -eq 1 ] || fail "not one log line: $(cat err.txt)"
  ;;

record_and_replay)
  # A scripted round on a stored board, recorded headless, played back headless and in a
  # window to the same state. The script and the board file are gone by then: the recording
  # holds the inputs and the board.
  printf '[[0,0,0,0,0,0],[1,0,0,0,0,0],[201,0,0,0,0,5]]' > board.json
  printf 'tap btn_pause\ntap sp_resume\nmove L\nmove D\nwait 1.5\nbackground 7200\n' > round.txt
  printf 'key Right\nswipe 540 700 700 700\nmove D\n' >> round.txt
  "$bin" --headless --seed 5 --data-dir rec --skip-tutorials --items 2 --board board.json \
    --script round.txt --record round.rec --dump-state > recorded.txt || fail "recording: exit $?"
  for line in '^seed 5$' '^items 2$' '^skip-tutorials$' '^board 5b5b' ' foreground 7200$' \
              ' touch began 0 ' ' key 1001 1$' ' end$'; do
    grep -q "$line" round.rec || fail "the recording lacks $line: $(cat round.rec)"
  done
  rm board.json round.txt
  "$bin" --headless --data-dir headless --replay round.rec --dump-state > headless.txt ||
    fail "headless replay: exit $?"
  cmp recorded.txt headless.txt || fail "the replay differs: $(cat recorded.txt headless.txt)"
  SDL_VIDEODRIVER=offscreen "$bin" --data-dir window --replay round.rec --dump-state \
    > window.txt || fail "window replay: exit $?"
  cmp recorded.txt window.txt || fail "the window's replay differs"
  # Recorded in a window (without --now: the start is kept), replayed headless.
  printf 'move R\nmove D\n' > moves.txt
  SDL_VIDEODRIVER=offscreen "$bin" --seed 8 --data-dir wrec --mode time-attack \
    --skip-tutorials --script moves.txt --record window.rec --dump-state > wrecorded.txt ||
    fail "window recording: exit $?"
  grep -q '^mode time-attack$' window.rec && grep -q '^now [0-9]' window.rec ||
    fail "the window's recording lacks its mode or start: $(head -n 8 window.rec)"
  "$bin" --headless --data-dir wplay --replay window.rec --dump-state > wplayed.txt
  cmp wrecorded.txt wplayed.txt || fail "the window's recording replays otherwise"
  # Through the start-up screens, whose waits on the platform take as many frames as the
  # threads need: the replay lines its count up with the end of each wait.
  flows="$(dirname "$0")/flows"
  "$bin" --headless --seed 3 --skip-tutorials --data-dir hrec \
    --script "$flows/campaign_from_home.script" --record home.rec --dump-state > home-states.txt ||
    fail "recording from home: exit $?"
  grep -q ' waiting$' home.rec && grep -q ' ready$' home.rec ||
    fail "no wait in: $(head -n 20 home.rec)"
  tail -n 1 home-states.txt > home-recorded.txt
  "$bin" --headless --data-dir hplay --replay home.rec --dump-state > home-played.txt
  cmp home-recorded.txt home-played.txt ||
    fail "the replay from home differs: $(cat home-recorded.txt home-played.txt)"
  # Another build's recording, and damaged ones: exit 2, a message, nothing played.
  refused() {
    code=0
    "$bin" --headless --data-dir bad --replay "$1" --dump-state > out.txt 2> err.txt || code=$?
    [ "$code" -eq 2 ] || fail "exit $code for $1"
    grep -qF "$2" err.txt || fail "no \"$2\" in: $(cat err.txt)"
    [ ! -s out.txt ] || fail "a state was printed for $1"
  }
  sed 's/^build .*/build 0-other/' round.rec > other.rec
  refused other.rec '(build 0-other), this is'
  sed '$d' round.rec > cut.rec
  refused cut.rec 'stops before its end line'
  sed 's/ touch began 0 [^ ]*/ touch began 0 1e30/' round.rec > far.rec
  refused far.rec 'touch takes'
  awk '/ touch /{n++} n==3{sub(/^[0-9]+/, "0")} {print}' round.rec > back.rec
  refused back.rec 'the frame number goes backwards'
  head -c 3000 /dev/urandom > noise.rec
  refused noise.rec 'is damaged: line 1'
  refused missing.rec 'cannot read the recording'
  ;;

help)
  "$bin" --help > help.txt || fail "--help exit $?"
  for option in '--script FILE' '--data-dir DIR' '--level ID' '--skip-tutorials' \
                '--record FILE' '--replay FILE' \
                time-attack endless campaign puzzle online battle; do
    grep -q -- "$option" help.txt || fail "the help lacks $option"
  done
  ;;

*)
  fail "no such case"
  ;;
esac
echo "$case_name: ok"
