#!/bin/sh
# The service program run as a player's machine runs it, and the game's own client against it:
# service_flows.sh SERVICE SERVICE_CALL TARNWICK CASE. Every case starts from fresh folders.
set -eu
service_bin="$1"
call_bin="$2"
game_bin="$3"
case_name="$4"
cipher_bin="${MODEL_CIPHER:-}"
app="${SERVICE_APP_ID:?the game's app id}"
here="$(cd "$(dirname "$0")" && pwd)"
flows="$here/../app/flows"
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export XDG_DATA_HOME="$work/xdg"

fail() { echo "$case_name: $*" >&2; exit 1; }
has() { printf '%s' "$1" | grep -q -- "$2"; }
line() { sed -n "$2p" "$1"; }

# start [OPTIONS]: the service on a free port, data in ./data; sets $url.
start() {
  rm -f url.txt
  "$service_bin" --data-dir "$work/data" --url-file url.txt "$@" > out.txt 2> err.txt &
  pid=$!
  tries=0
  while [ ! -s url.txt ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || fail "the service did not start: $(cat err.txt)"
    sleep 0.05
  done
  url=$(cat url.txt)
}
stop() {
  kill -TERM "$pid"
  code=0
  wait "$pid" || code=$?
  pid=""
  [ "$code" -eq 0 ] || fail "the service exited with $code on SIGTERM"
}
# ask METHOD PATH [service_call options]: the answer's status and body on two lines.
ask() { "$call_bin" "$url" "$@"; }
status_of() { printf '%s\n' "$1" | sed -n 1p; }
body_of() { printf '%s\n' "$1" | sed -n 2p; }
field() { printf '%s' "$1" | sed -n "s/.*\"$2\":\"\([^\"]*\)\".*/\1/p"; }
# token NAME: a new graph account; sets $id and $token.
token() {
  answer=$(ask POST /graph/token --body "name=$1")
  id=$(field "$answer" id)
  token=$(field "$answer" access_token)
  [ -n "$token" ] || fail "no token: $answer"
}

case "$case_name" in
program)
  # Usage errors, a store that cannot be opened, the listening line, a clean stop and a
  # restart that finds what was stored.
  code=0; "$service_bin" --port nine > /dev/null 2>&1 || code=$?
  [ "$code" -eq 2 ] || fail "a bad port gave $code"
  code=0; "$service_bin" --store postgres > /dev/null 2>&1 || code=$?
  [ "$code" -eq 2 ] || fail "postgres without conninfo gave $code"
  : > not-a-folder
  code=0; "$service_bin" --data-dir not-a-folder/x > /dev/null 2>&1 || code=$?
  [ "$code" -eq 1 ] || fail "an unusable data folder gave $code"
  mkdir -p data && printf 'not a database at all, not at all.%.0s' $(seq 1 300) > data/tarnwick.sqlite3
  code=0; "$service_bin" --data-dir data > /dev/null 2> err.txt || code=$?
  [ "$code" -eq 1 ] || fail "a damaged store gave $code"
  rm -rf data
  start --seed-opponents
  has "$(cat out.txt)" "^tarnwick-service: listening on $url\$" || fail "listening line: $(cat out.txt)"
  has "$url" '^http://127\.0\.0\.1:[0-9][0-9]*$' || fail "url file: $url"
  token "Ada"
  ask POST /minigame/user/insertuser --payload \
    "{\"appid\":\"$app\",\"userid\":\"$id\",\"username\":\"Ada\",\"token\":\"$token\"}" > /dev/null
  stop
  start --seed-opponents
  answer=$(ask POST /gametarnwick/battle/getall --user "{\"userid\":\"$id\"}" --token "$token")
  [ "$(status_of "$answer")" = 200 ] || fail "after a restart: $answer"
  # The five computer opponents ranked just above a newcomer, seeded once however often the
  # option is given.
  [ "$(body_of "$answer" | grep -o '"userid":"cpu-[0-9]*"' | sort -u | wc -l)" -eq 5 ] ||
    fail "opponents around the newcomer: $(body_of "$answer")"
  grep -q '0 computer opponents added' err.txt || fail "seeded twice: $(cat err.txt)"
  if grep -q "$token" err.txt out.txt; then fail "a token went into the log"; fi
  stop
  ;;
hostile)
  start
  token "Ada"
  ask POST /minigame/user/insertuser --payload \
    "{\"appid\":\"$app\",\"userid\":\"$id\",\"username\":\"Ada\",\"token\":\"$token\"}" > /dev/null
  ada=$id; ada_token=$token
  token "Bea"
  bea=$id
  # No blanks: the requests below are split into words.
  sql="x');DROP/**/TABLE/**/scores;--"
  for request in \
    "POST /minigame/user/insertpoint --body data=not-a-frame" \
    "POST /gametarnwick/log/update --user [1,2] --token $ada_token" \
    "POST /minigame/user/insertpoint --payload {\"appid\":\"$app\",\"userid\":\"$bea\",\"point\":\"5\",\"type\":\"Single\"} --token $ada_token" \
    "POST /minigame/user/insertpoint --payload {\"appid\":\"$app\",\"userid\":\"$ada\",\"point\":\"5\",\"type\":\"Single\"} --token forged$ada_token" \
    "POST /gametarnwick/battle/startfight --user {\"userid\":\"$ada\",\"fight_userid\":\"$sql\"} --token $ada_token"; do
    # shellcheck disable=SC2086  # the words are the request's options
    answer=$(ask $request)
    [ "$(status_of "$answer")" -ge 400 ] || fail "accepted: $request: $answer"
    has "$(body_of "$answer")" '"status":false' || fail "no error shape: $answer"
  done
  { printf 'data='; head -c 3000000 /dev/zero | tr '\0' 'a'; } > huge.txt
  answer=$(ask POST /gametarnwick/log/update --body-file huge.txt --token "$ada_token")
  [ "$(status_of "$answer")" = 413 ] || fail "a huge body: $(status_of "$answer")"
  # Still up, and nothing of the above stored.
  answer=$(ask POST /minigame/user/getpoint --payload '{"appid":"$app","type":"Single"}')
  [ "$(body_of "$answer")" = "[]" ] || fail "something was stored: $answer"
  answer=$(ask POST /gametarnwick/log/get --user "{\"id\":\"$ada\"}" --token "$ada_token")
  [ "$(body_of "$answer")" = '{"data":null}' ] || fail "a record was stored: $answer"
  stop
  ;;
battle_from_home)
  # The game's client from the first start's login through a whole battle, against the
  # seeded computer opponents.
  TARNWICK_SERVICE_LOG=requests start --seed-opponents
  token "Ada"
  TARNWICK_SOCIAL_TOKEN="$token" "$game_bin" --headless --seed 1 --skip-tutorials \
    --data-dir player --web-service "$url" --graph-service "$url/graph" \
    --script "$flows/battle_from_home.script" > states.txt 2> log.txt || fail "exit $?"
  has "$(line states.txt 2)" '"gems":110,' || fail "no first-login reward: $(line states.txt 2)"
  has "$(line states.txt 3)" '"scene":"PvPLayer"' || fail "no lobby: $(line states.txt 3)"
  has "$(line states.txt 5)" '"mode":6,.*"scene":"GameLayer"' || fail "no battle: $(line states.txt 5)"
  has "$(line states.txt 6)" '"layers":\["BattleCompleteLayer"\]' || fail "no result: $(line states.txt 6)"
  has "$(line states.txt 8)" '"layers":\["HistoryLayer"\]' || fail "no history: $(line states.txt 8)"
  has "$(line states.txt 9)" '"layers":\["HonorBoardLayer"\]' || fail "no honor board: $(line states.txt 9)"
  has "$(line states.txt 11)" '"layers":\["RankingLayer"\]' || fail "no ranking: $(line states.txt 11)"
  # What the service kept: the record of the account, one battle in the history with its
  # rank move, a turn spent.
  answer=$(ask POST /gametarnwick/log/get --user "{\"id\":\"$id\"}" --token "$token")
  has "$answer" "\"id\":\"$id\"" || fail "no record: $answer"
  # The newcomer (8th, below the seven) beat the last of the five above (275 points) with
  # 2190: 31 points, second place behind the 42 of the strongest.
  answer=$(ask POST /gametarnwick/battle/getlog --user "{\"userid\":\"$id\"}" --token "$token")
  [ "$(body_of "$answer" | grep -o '"rank_from"' | wc -l)" -eq 1 ] || fail "history: $answer"
  has "$answer" '"rank_from":"8","rank_to":"2","result":"2"' || fail "rank move: $answer"
  answer=$(ask POST /gametarnwick/battle/getall --user "{\"userid\":\"$id\"}" --token "$token")
  has "$answer" '"detail":{"life":"4","point":"31","rank":"2"}' || fail "standing: $answer"
  gems=$(line states.txt 12 | sed -n 's/.*"gems":\([0-9]*\).*/\1/p')
  stop
  # What the service heard, in the order a battle needs it, keep-alives in the round.
  order=$(grep -E '^POST /(minigame|gametarnwick)/[a-z/]* 200 ' err.txt | cut -d' ' -f2 |
    sed 's|.*/||' | uniq | tr '\n' ' ')
  has "$order" 'insertuser get update getall startfight keepalive endfight .*getall getlog getranklastday getrank getpoint' ||
    fail "the service heard: $order"
  # The rankings of every mode: battle by rank, then endless and single by score.
  [ "$(grep -c '^POST /minigame/user/getpoint 200 ' err.txt)" -ge 2 ] ||
    fail "not every ranking was asked for: $(grep -E 'getpoint|getrank' err.txt | tr '\n' ' ')"
  if grep -q "$token" err.txt; then fail "a token went into the log"; fi
  # A day later: second place of the closed day pays 40 gems into the record, and the game
  # takes that copy.
  TARNWICK_SERVICE_CLOCK_OFFSET=86400 start
  "$game_bin" --headless --seed 1 --skip-tutorials --data-dir player --web-service "$url" \
    --graph-service "$url/graph" --script "$here/flows/battle_reward.script" > reward.txt \
    2> log2.txt || fail "exit $?"
  has "$(line reward.txt 1)" '"layers":\["PopupLayer"\],.*"scene":"PvPLayer"' ||
    fail "no reward popup: $(line reward.txt 1)"
  has "$(line reward.txt 2)" "\"gems\":$((gems + 40))," ||
    fail "the reward is not in the record: $gems then $(line reward.txt 2)"
  answer=$(ask POST /gametarnwick/battle/getall --user "{\"userid\":\"$id\"}" --token "$token")
  has "$answer" '"reward":{"status":"1"}' || fail "paid twice? $answer"
  stop
  ;;
guest_sync)
  # A guest's best of a single round, then a login: the score and the record reach the service.
  "$game_bin" --headless --seed 5 --skip-tutorials --data-dir player --mode single \
    --script "$here/flows/guest_round.script" > guest.txt 2>&1 || fail "the guest's round: $?"
  has "$(cat guest.txt)" '"score":1555' || fail "the guest's round: $(cat guest.txt)"
  start
  token "Guest"
  TARNWICK_SOCIAL_TOKEN="$token" "$game_bin" --headless --seed 1 --skip-tutorials \
    --data-dir player --web-service "$url" --graph-service "$url/graph" \
    --script "$here/flows/login.script" > states.txt 2> log.txt || fail "exit $?"
  answer=$(ask POST /minigame/user/getpoint --payload '{"appid":"$app","type":"Single"}')
  has "$answer" '"point":"1555","username":"Guest"' || fail "no synced score: $answer"
  answer=$(ask POST /gametarnwick/log/get --user "{\"id\":\"$id\"}" --token "$token")
  has "$answer" "\"id\":\"$id\"" || fail "no synced record: $answer"
  stop
  ;;
update_notice)
  # A notice in the data folder reaches the loading screen of an older game; its OK goes on.
  printf '%s\n' '{"status": 0, "version": "99.0", "url": "https://example.org", "content": "New lands!"}' \
    > notice.json
  mkdir -p data && mv notice.json data/
  start
  printf 'wait 2\nstate\ntap sp_ok\nwait 3\nstate\n' > notice.script
  "$game_bin" --headless --seed 1 --skip-tutorials --data-dir player --web-service "$url" \
    --graph-service "$url/graph" --script notice.script > states.txt 2> log.txt || fail "exit $?"
  has "$(line states.txt 1)" '"layers":\["PopupLayer"\],.*"scene":"LoadingScreen"' ||
    fail "no notice: $(line states.txt 1)"
  has "$(line states.txt 2)" '"scene":"HomeLayer"' || fail "not home: $(line states.txt 2)"
  stop
  ;;
model_package)
  # A package whose level 1 lays another bottom row: fetched at one start, used at the next.
  mkdir -p data/package pkg/models_download
  models="$here/../../content/models"
  for f in AchievementModel CampaignModeModel GameConfig Hint ItemsModel MapModel Music \
           PuzzlesModeModel ShopModel User; do
    # Level 1 comes first, and so does its bottom row.
    sed '0,/\[1, 2, 0, 0, 2, 1\]/s//[3, 3, 0, 0, 3, 3]/' "$models/$f.json" > "pkg/$f.json"
    "$cipher_bin" "pkg/$f.json" "pkg/models_download/$f.json"
  done
  ! cmp -s "$models/CampaignModeModel.json" pkg/CampaignModeModel.json || fail "level 1 unchanged"
  (cd pkg && zip -q -r ../data/package/models.zip models_download)
  echo 7.5 > data/package/version
  start
  for run in 1 2; do
    script="$here/flows/first_start.script"
    [ "$run" = 1 ] || script="$here/flows/campaign_level_1.script"
    "$game_bin" --headless --seed 1 --skip-tutorials --data-dir player --web-service "$url" \
      --graph-service "$url/graph" --script "$script" > "states$run.txt" 2> "log$run.txt" ||
      fail "start $run: exit $?"
  done
  has "$(line states2.txt 1)" '"board":\[.*\[3,3,0,0,3,3\]\]' || fail "the package's level is not played: $(line states2.txt 1)"
  stop
  ;;
*)
  fail "no such case"
  ;;
esac
