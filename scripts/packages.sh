# install_missing PACKAGE...: installs those Debian packages that are not installed yet, with what
# they pull in, as one phase (scripts/phases.sh: start a log first) that says how many packages
# that is and how much room they take. Needs root, or sudo to become it. Sourced by the scripts
# that need packages.
source "$(dirname "${BASH_SOURCE[0]}")/phases.sh"

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Installing the Debian packages this needs takes root, and sudo is not installed." \
                "Run this as root, or have root install sudo and add you to its group" \
                "(apt-get install sudo; adduser $(id -un) sudo; then log in again)." >&2
            return 1
        fi
        sudo=(sudo)
        # Asked here, so that the password prompt is not lost among the phases.
        sudo -v || return 1
    fi
    # Another apt may be running (an update, or a build beside this one): wait for it.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C
        apt-get -o DPkg::Lock::Timeout=600)
    phase "updating Debian's package lists" "${apt[@]}" update
    # What apt would install, found by a dry run: every new package's name, then their sizes
    # once unpacked (Installed-Size, in KiB), as apt's own count of disk space adds them.
    # A package apt does not know fails the dry run; the installation below then says why.
    local new=()
    mapfile -t new < <("${apt[@]}" install --simulate "${missing[@]}" 2>/dev/null |
        awk '$1 == "Inst" { print $2 }')
    local kib=0
    if [ ${#new[@]} -gt 0 ]; then
        kib=$({ apt-cache show --no-all-versions "${new[@]}" 2>/dev/null || true; } |
            awk '/^Installed-Size:/ { sum += $2 } END { print sum + 0 }')
    fi
    phase "installing ${#new[@]} Debian packages ($(approximate_size "$kib"))" \
        "${apt[@]}" install -y "${missing[@]}"
}

# approximate_size KIB: "about 700 MB", "about 1.2 GB", in the decimal units apt reports in.
approximate_size() {
    awk -v kib="$1" 'BEGIN {
        mb = kib * 1024 / 1e6
        if (mb >= 1000)
            printf "about %.1f GB", mb / 1000
        else if (mb >= 100)
            printf "about %d MB", int(mb / 10 + 0.5) * 10
        else
            printf "about %d MB", int(mb + 0.5)
    }'
}
