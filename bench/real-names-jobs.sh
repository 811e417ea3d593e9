# Sourced inside the discovery benchmark's sandbox (after discover-jobs.sh,
# or alone): who names which device of tests/rig/real-names.sh, whose
# devices name themselves with the real implementations (avahi-daemon,
# nmbd, systemd-resolved's LLMNR), and who lists one of its ghosts,
# lanwick-cli beside nbtscan, nmap -sn and arp-scan, as root; then how many
# of the 150 devices of tests/rig/crowd.sh each names, and in what time.
set +e
. "$LANWICK_TOP/tests/rig/real-names.sh"
. "$LANWICK_TOP/tests/rig/crowd.sh"
names_work=$(mktemp -d)

# ours_names NETWORK FILE: each device lanwick-cli lists, with its name
# (control characters escaped) and where the name came from.
ours_names() {
    "$LANWICK_CLI" -q --json discover "$1" 2>&1 | python3 -c '
import json, sys
for device in json.load(sys.stdin)["results"]:
    shown = "".join(c if c.isprintable() else repr(c)[1:-1] for c in device["name"])
    name = shown or "(no name)"
    print(device["address"], name, "(" + device["name_source"] + ")" if device["name_source"] else "")
' >"$2"
}

ip neigh flush dev r0 nud reachable
ours_names 10.97.0.0/24 "$names_work/ours"
nbtscan -q 10.97.0.0/24 >"$names_work/nbtscan" 2>&1
nmap -sn 10.97.0.0/24 >"$names_work/nmap" 2>&1
arp-scan -I r0 10.97.0.0/24 >"$names_work/arp" 2>&1
echo
echo "Real responders and ghosts, 10.97.0.0/24, as root (\"-\": not listed)"
printf '%-12s %-12s %-36s %-12s %-12s %s\n' "Device" "Is" "lanwick-cli (source)" "nbtscan" "nmap -sn" "arp-scan"
for entry in 10=avahi 11=nmbd 12=resolved 13=backslash 14=dot 15=late 50=stale-ghost 51=left 60=group-mac \
             255=broadcast; do
    address=10.97.0.${entry%%=*}
    ours=$(awk -v a="$address" '$1 == a { $1 = ""; print substr($0, 2) }' "$names_work/ours")
    nbt=$(awk -v a="$address" '$1 == a { print $2 }' "$names_work/nbtscan")
    nm=$(sed -n "s/^Nmap scan report for \(.*\) (${address//./\\.})\$/\1/p" "$names_work/nmap")
    grep -qx "Nmap scan report for ${address//./\\.}" "$names_work/nmap" && nm="(no name)"
    arp=$(awk -v a="$address" '$1 == a { print "listed" }' "$names_work/arp" | head -n1)
    printf '%-12s %-12s %-36s %-12s %-12s %s\n' "$address" "${entry#*=}" "${ours:--}" "${nbt:--}" "${nm:--}" \
        "${arp:--}"
done

ip neigh flush dev c0
start=$EPOCHREALTIME
ours_names 10.98.0.0/24 "$names_work/ours"
end=$EPOCHREALTIME
ours_ms=$(((${end/./} - ${start/./}) / 1000))
start=$EPOCHREALTIME
nbtscan -q 10.98.0.0/24 >"$names_work/nbtscan" 2>&1
end=$EPOCHREALTIME
nbt_ms=$(((${end/./} - ${start/./}) / 1000))
echo
printf 'Crowded segment, 150 devices naming themselves at once: lanwick-cli named %s in %s ms, nbtscan %s in %s ms\n' \
    "$(grep -c 'crowd-\|CROWD-' "$names_work/ours")" "$ours_ms" "$(grep -c CROWD- "$names_work/nbtscan")" "$nbt_ms"
rm -rf "$names_work"
