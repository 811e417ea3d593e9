# lanwick-cli.exe's live screens under Wine's console as a person sees them:
# sourced inside wine-run's sandbox (LANWICK_CLI the program), on the router
# chain, each screen in a tmux pane whose keys are typed and whose screen
# and terminal settings are read back. Exits 1 at the first check that
# fails, saying which.
. "$(dirname "${BASH_SOURCE[0]}")/../rig/chain.sh"

watch_tmux="tmux -L lanwick-wine-watch-$$ -f /dev/null"
watch_dir=$(mktemp -d)

watch_fail() {
    echo "wine-watch: $*" >&2
    $watch_tmux capture-pane -p >&2
    $watch_tmux kill-server
    exit 1
}

# watch_start ARGS: the program in a 100 x 30 pane; the terminal's settings
# kept before and after, then its status.
watch_start() {
    rm -f "$watch_dir"/*
    $watch_tmux new-session -d -x 100 -y 30 "sh -c 'trap : INT; stty -a > $watch_dir/before; wine $LANWICK_CLI $*; s=\$?; stty -a > $watch_dir/after; echo \$s > $watch_dir/status; sleep 600'"
}

# watch_shows TEXT: waits up to 60 s (Wine starts slowly) for the screen to hold TEXT.
watch_shows() {
    for _ in $(seq 600); do
        $watch_tmux capture-pane -p | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    watch_fail "the screen never showed '$1'"
}

# watch_ended STATUS: the program ended with STATUS and gave the terminal back.
watch_ended() {
    for _ in $(seq 300); do
        [ -s "$watch_dir/status" ] && break
        sleep 0.1
    done
    [ "$(cat "$watch_dir/status" 2>/dev/null)" = "$1" ] || watch_fail "status $(cat "$watch_dir/status" 2>/dev/null), not $1"
    cmp -s "$watch_dir/before" "$watch_dir/after" || watch_fail "the terminal's settings changed"
    [ "$($watch_tmux display -p '#{cursor_flag}')" = 1 ] || watch_fail "the cursor stayed hidden"
    $watch_tmux kill-server
}

watch_start "trace $CHAIN_TARGET --watch -w 1000"
watch_shows "round 3,"
watch_shows "  7  10.90.5.2"
$watch_tmux send-keys p
watch_shows "PAUSED"
$watch_tmux send-keys p q
watch_shows "the target answered"
watch_ended 0

watch_start "ping $CHAIN_TARGET 10.90.9.5 -t --watch -w 500"
watch_shows "10.90.9.5         10.90.9.5           3    0 100.0%"
$watch_tmux send-keys C-c
watch_shows "ping: 1 of 2 hosts answered; stopped"
watch_ended 130
rm -rf "$watch_dir"
