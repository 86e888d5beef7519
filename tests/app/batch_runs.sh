#!/bin/sh
# Batch runs of the program end by themselves with the right exit code and
# say why on standard error. Arguments: the program with the generic kind of
# document, then the real program.
generic="$1"
real="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Settings and the data folder stay inside the work folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

printf '<GENDOC>\r\n<Sites SiteNo="1" SiteName="Quay" />\r\n</GENDOC>\r\n' > "$work/site.gen"
printf 'no marker here\r\n' > "$work/plain.gen"
# A panel configuration in the text form the program saves.
printf '<ZK46>\r\n<System SystemName="Harbour North" EarthFaultMonitoring="Yes" />\r\n<Passwords UserID="0" UserName="Engineer" Password="a2V5a2V5a2V5a2V5a2V5a2V5a2U=|AQIDBA==" PasswordConfirm="a2V5a2V5a2V5a2V5a2V5a2V5a2U=" SiteSpecificConfiguration="Yes" />\r\n<EmergencyZones ZoneNumber="1" ZoneName="Foyer" />\r\n<EmergencyZones ZoneNumber="2" ZoneName="Stair 2" />\r\n<MainScript eqn="LOCAL $x = 1"/>\r\n<PhasingMatrix Z="1" Cells="1.2 2.3"/>\r\n</ZK46>\r\n' > "$work/panel.zk46"
printf '<ZK46>\r\n<System SystemName="cut off\r\n' > "$work/broken.zk46"
# The same with a logic block in its Main Script, in a folder of its own.
mkdir -p "$work/block" "$work/stuck"
sed 's|<MainScript eqn="LOCAL $x = 1"/>|<MainScript eqn="***** Logic block Relay {n}=4"/>\r\n<MainScript eqn="**DO NOT EDIT DIRECTLY. (Edit Logic Block instead)."/>\r\n<MainScript eqn="LOCAL $x = 4 * 2"/>\r\n<MainScript eqn="***** End of Logic block *********"/>|' \
    "$work/panel.zk46" > "$work/block/site.zk46"
cp "$work/panel.zk46" "$work/stuck/site.zk46"
# A folder where the CRC file should go: the export cannot finish.
mkdir "$work/stuck/site.crc32"

failures=0
# expect NAME CODE STDERR-TEXT PROGRAM ARGS...: a run that waits fails by its time-out.
expect() {
    name="$1" code="$2" text="$3"
    shift 3
    timeout 60 "$@" > "$work/out" 2> "$work/err"
    got=$?
    if [ "$got" -ne "$code" ]; then
        echo "FAIL $name: exit code $got, expected $code"; cat "$work/err"; failures=$((failures + 1)); return
    fi
    if [ -n "$text" ] && ! grep -qF -- "$text" "$work/err"; then
        echo "FAIL $name: standard error lacks \"$text\""; cat "$work/err"; failures=$((failures + 1)); return
    fi
    # Qt's platform plugins have their say on standard error; nothing else may.
    if [ -z "$text" ] && grep -v '^QStandardPaths: \|^This plugin does not support' "$work/err" | grep -q .; then
        echo "FAIL $name: unexpected standard error"; cat "$work/err"; failures=$((failures + 1)); return
    fi
    echo "ok $name"
}

expect "check passes" 0 "" "$generic" "$work/site.gen" /tq3_tst
expect "export" 0 "" "$generic" "$work/site.gen" /TEST_EXPORT
expect "open then exit" 0 "" "$generic" "$work/site.gen" /exit
expect "PDF" 0 "" "$generic" "$work/site.gen" "/pdf:$work/x.pdf"
if [ ! -s "$work/x.pdf" ]; then echo "FAIL PDF: no file written"; failures=$((failures + 1)); fi
expect "PDF into a missing folder" 1 "Cannot write the PDF file $work/no/x.pdf" "$generic" "$work/site.gen" "/pdf:$work/no/x.pdf"
expect "missing file" 1 "Could not open $work/missing.gen for reading: No such file or directory" "$generic" "$work/missing.gen" /tq3_tst
expect "missing file reason" 1 "$work/missing.gen did not open" "$generic" "$work/missing.gen" /tq3_tst
expect "unrecognised file" 1 "Unrecognised file format" "$generic" "$work/plain.gen" /tq3_tst
expect "panel document opens" 0 "" "$real" "$work/panel.zk46" /exit
expect "panel document passes the check" 0 "" "$real" "$work/panel.zk46" /tq3_tst
expect "broken panel document" 1 "did not open" "$real" "$work/broken.zk46" /tq3_tst
expect "panel export beside the document" 0 "" "$real" "$work/block/site.zk46" /test_export
if ! grep -qF 'Logic block Relay' "$work/block/site.json" 2>/dev/null; then
    echo "FAIL panel export: no JSON beside the document"; failures=$((failures + 1))
elif [ "$(cat "$work/block/site.crc32")" != "$(gzip -c < "$work/block/site.json" | tail -c8 | od -An -tx4 -N4 | tr -d ' \n' | tr a-f A-F)" ]; then
    echo "FAIL panel export: the CRC file does not hold the JSON's CRC-32"; failures=$((failures + 1))
fi
expect "panel export that cannot write" 1 "site.crc32" "$real" "$work/stuck/site.zk46" /test_export
if [ -e "$work/stuck/site.json" ]; then echo "FAIL panel export that cannot write: a JSON was left"; failures=$((failures + 1)); fi
[ "$failures" -eq 0 ]
