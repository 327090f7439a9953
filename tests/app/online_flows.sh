#!/bin/sh
# Screens that talk to the web service, played against the stand-in service of tests/fakes:
# online_flows.sh TARNWICK FAKE_SERVICE CASE. Every run starts from a fresh player folder and a
# fresh service.
set -eu
bin="$1"
fake="$2"
case_name="$3"
flows="$(cd "$(dirname "$0")" && pwd)/flows"
work=$(mktemp -d)
service=""
cleanup() {
  if [ -n "$service" ]; then kill "$service" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME="$work/xdg"
cd "$work"

fail() { echo "$case_name: $*" >&2; exit 1; }
# dump_record DIR: the saved record, read by a start that runs to the home menu and stops.
dump_record() {
  : > no-commands.script
  "$bin" --headless --data-dir "$1" --no-splash --script no-commands.script --dump-record
}
line() { sed -n "$2p" "$1"; }
has() { printf '%s' "$1" | grep -q -- "$2"; }

# The service answers the login token below; its request log goes to requests.txt.
token="token-$$"
"$fake" url.txt "$token" > requests.txt &
service=$!
tries=0
while [ ! -s url.txt ]; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || fail "the stand-in service did not start"
  sleep 0.05
done
url=$(cat url.txt)
stop_service() {
  kill "$service"
  wait "$service" || true
  service=""
}

case "$case_name" in
battle_from_home)
  TARNWICK_SOCIAL_TOKEN="$token" "$bin" --headless --seed 1 --skip-tutorials --data-dir player \
    --web-service "$url" --graph-service "$url/graph" \
    --script "$flows/battle_from_home.script" > states.txt 2> log.txt || fail "exit $?"
  stop_service
  has "$(line states.txt 1)" '"layers":\["ConnectLayer"\],.*"scene":"HomeLayer"' ||
    fail "no connect dialog: $(line states.txt 1)"
  has "$(line states.txt 2)" '"gems":110,.*"layers":\["ConnectLayer","PopupLayer"\]' ||
    fail "no first-login reward: $(line states.txt 2)"
  has "$(line states.txt 3)" '"layers":\[\],.*"scene":"PvPLayer"' ||
    fail "no lobby: $(line states.txt 3)"
  has "$(line states.txt 4)" '"layers":\["ItemsLayer"\],.*"scene":"PvPLayer"' ||
    fail "no item ring: $(line states.txt 4)"
  has "$(line states.txt 5)" '"mode":6,.*"scene":"GameLayer"' || fail "no battle: $(line states.txt 5)"
  has "$(line states.txt 6)" '"layers":\["BattleCompleteLayer"\],.*"scene":"GameLayer"' ||
    fail "no battle result: $(line states.txt 6)"
  has "$(line states.txt 7)" '"layers":\[\],.*"scene":"PvPLayer"' ||
    fail "not back in the lobby: $(line states.txt 7)"
  has "$(line states.txt 8)" '"layers":\["HistoryLayer"\]' || fail "no history: $(line states.txt 8)"
  has "$(line states.txt 9)" '"layers":\["HonorBoardLayer"\]' || fail "no honor board: $(line states.txt 9)"
  has "$(line states.txt 10)" '"layers":\["RuleLayer"\]' || fail "no rules: $(line states.txt 10)"
  has "$(line states.txt 11)" '"layers":\["RankingLayer"\]' || fail "no ranking: $(line states.txt 11)"
  has "$(line states.txt 12)" '"layers":\[\],.*"scene":"HomeLayer"' || fail "not home: $(line states.txt 12)"
  # What the service heard, in the order a battle needs it.
  order=$(grep -E '/(insertuser|log/get|getall|startfight|endfight|getlog|getranklastday|getrank|battle/getpoint|getpoint)$' requests.txt |
    sed 's|.*/||' | uniq | tr '\n' ' ')
  has "$order" 'insertuser get getall startfight endfight getall getlog getranklastday getrank getpoint ' ||
    fail "the service heard: $order"
  # The beaten opponent (90 points) hears of it, by the player's name as a person reads it.
  grep -q 'push message to another player: Ada Lovestone won you on Battle' log.txt ||
    fail "no push to the beaten opponent: $(grep push log.txt)"
  # The record now belongs to the account.
  dump_record player > record.txt
  grep -q '"id":"p-ada"' record.txt || fail "the record is not the account's: $(cat record.txt)"
  ;;
invite_from_map)
  TARNWICK_SOCIAL_TOKEN="$token" "$bin" --headless --seed 1 --skip-tutorials --data-dir player \
    --web-service "$url" --graph-service "$url/graph" \
    --script "$flows/invite_from_map.script" > states.txt 2> log.txt || fail "exit $?"
  stop_service
  has "$(line states.txt 1)" '"layers":\["InformationLayer","InviteFriendLayer"\],.*"scene":"MapLayer"' ||
    fail "no invitations: $(line states.txt 1)"
  # The graph service's answer and its popup come in wall time, which a headless wait does not
  # hold for (the dialog's own tests show them); the invitation reaching the platform side is
  # checked here.
  grep -q 'invitation to 2 friends' log.txt || fail "not two invited: $(grep invitation log.txt)"
  ;;
*)
  fail "no such case"
  ;;
esac
