#!/usr/bin/env bash
# Checks that every file of the platform layer includes only from its own folder and from those
# its folder may build on, as the README's table of folders says: no cycle, no arrow up.
#   LayerFolders.sh SOURCE-DIR
set -euo pipefail
cd "$1/platform"

# Each folder and the folders it may include besides itself, from the bottom up.
declare -A may_include=(
    [core]=""
    [process]="core"
    [input]="core"
    [graphics]="core process"
    [settings]="core process"
    [sound]="core process"
    [windowing]="core input graphics"
    [forms]="core process input graphics windowing settings sound"
    [backends]="core process input graphics windowing settings sound forms"
)

status=0
for folder in *; do
    [ -d "$folder" ] || continue
    if [ -z "${may_include[$folder]+set}" ]; then
        echo "platform/$folder/ is in no row of the table" >&2
        status=1
        continue
    fi
    allowed=" $folder ${may_include[$folder]} "
    while IFS=: read -r file included; do
        target=${included#*\"platform/}
        target=${target%%/*}
        if [[ "$allowed" != *" $target "* ]]; then
            echo "platform/$file includes platform/$target/, which platform/$folder/ may not" >&2
            status=1
        fi
    done < <(grep -rHo '#include "platform/[^"]*"' "$folder" || true)
done
exit $status
