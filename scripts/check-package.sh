#!/usr/bin/env bash
# Builds the Debian package and checks it from outside the build: unpacked
# into a temporary root, the installed tavrel prepares a home folder from the
# package's own data folder, the installed tavrel-admin checks the database it
# made and makes a replica of a copy, and lintian finds no error in the
# package.
#
#   scripts/check-package.sh          builds build-package/ (scripts/package.sh)
#   scripts/check-package.sh DIR      packages the already built tree DIR
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
    tree=$(realpath "$1")
    rm -f "$tree"/tavrel_*.deb
    (cd "$tree" && cpack -G DEB >/dev/null)
else
    tree=$PWD/build-package
    ./scripts/package.sh
fi
deb=$(ls "$tree"/tavrel_*.deb)
echo "Checking $deb"

work=$(mktemp -d)
hidden=
restore() {
    if [ -n "$hidden" ]; then mv "$hidden" "$tree/data"; fi
    rm -rf "$work"
}
trap restore EXIT
fail() {
    echo "check-package: $*" >&2
    exit 1
}

root=$(realpath "$work")/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/tavrel usr/bin/tavrel-admin usr/libexec/tavrel/tavrel-xls-cells; do
    [ -x "$root/$f" ] || fail "$f is missing or not executable"
done
for f in usr/share/applications/tavrel.desktop usr/share/icons/hicolor/scalable/apps/tavrel.svg \
    usr/share/man/man1/tavrel.1.gz usr/share/man/man1/tavrel-admin.1.gz usr/share/doc/tavrel/copyright; do
    [ -f "$root/$f" ] || fail "$f is missing"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/tavrel.desktop" || fail "the menu entry is not valid"
fi

# The installed program must find its files in the package, not in the build
# folder it was compiled in: that folder is out of the way meanwhile, and the
# program has to name the package's folder as the one it used.
if [ -d "$tree/data" ]; then
    hidden=$tree/data.hidden-by-check
    mv "$tree/data" "$hidden"
fi
home=$work/home
out=$work/prepare.out
err=$work/prepare.err
if ! env -u TAVREL_DATA_DIR QT_QPA_PLATFORM=offscreen "$root/usr/bin/tavrel" --prepare --home "$home" >"$out" 2>"$err"; then
    cat "$out" "$err" >&2
    fail "tavrel --prepare failed"
fi
cat "$out"
grep -qxF "Files that come with the program are taken from $root/usr/share/tavrel" "$out" ||
    fail "tavrel did not take its files from $root/usr/share/tavrel"
[ ! -s "$err" ] || { cat "$err" >&2; fail "tavrel --prepare complained"; }
for name in Help.pdf Letterhead.docx Competition.xlsx Prices.xlsx BCTelephone.xlsx; do
    [ -f "$root/usr/share/tavrel/$name" ] || fail "the package lacks $name"
    cmp -s "$root/usr/share/tavrel/$name" "$home/$name" || fail "$name was not delivered into the home folder"
done

# The blank database the program made is sound, and a team's master made
# from a copy of it gives a replica.
"$root/usr/bin/tavrel-admin" check "$home/Temp.db"
server=$work/server
mkdir "$server"
cp "$home/Temp.db" "$server/TAVREL.db"
"$root/usr/bin/tavrel-admin" make-replica --master "$server/TAVREL.db" --replica "$work/replica.db"
"$root/usr/bin/tavrel-admin" check "$work/replica.db" | grep -qx 'replicable: yes' ||
    fail "the replica made by the installed tavrel-admin is not replicable"

# Warnings and notes are shown; an error fails the check.
lintian_out=$work/lintian.out
lintian_status=0
lintian --tag-display-limit 0 "$deb" >"$lintian_out" 2>&1 || lintian_status=$?
cat "$lintian_out"
if grep -q '^E:' "$lintian_out"; then
    fail "lintian found errors"
fi
# Without an error line, a failing lintian could not look at the package.
[ "$lintian_status" -eq 0 ] || fail "lintian ended with status $lintian_status"
echo "check-package: $(basename "$deb") is sound"
