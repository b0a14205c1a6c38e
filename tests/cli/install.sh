#!/usr/bin/env bash
# The install tree in a temporary prefix (programs, desktop entry, package type, manual pages,
# examples), checked with desktop-file-validate and update-mime-database; then vop install and vop
# uninstall of one package for a user whose folders are the test's own.
source "$(dirname "$0")/support.bash"
BUILD="${ROVA_BUILD_DIR:?}"
prefix="$SCRATCH/prefix"

expect_status 0 cmake --install "$BUILD" --prefix "$prefix"
for file in bin/rovavudar bin/vop share/applications/rovavudar.desktop share/mime/packages/rovavudar-package.xml \
  share/man/man1/rovavudar.1 share/man/man1/vop.1 share/doc/rovavudar/examples/hello/identity.z; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
expect_status 0 "$prefix/bin/rovavudar" --version
expect_in "$OUT" "engine version 304" "the installed engine runs"

# The installed engine finds its media module: a channel's missing file is reported by the module.
mkdir -p "$SCRATCH/sound"
cat >"$SCRATCH/sound/identity.z" <<'Z'
event.load()
  system.message("available "sound.channel.isavailable())
  sound.channel.create("no such file.wav")
event.end()
event.sound:channel:error()
  system.message("error "window.eventauthor())
  app.close()
event.end()
Z
"$VOP" pack "$SCRATCH/sound" -o "$SCRATCH/sound.vop" 2>/dev/null || fail "pack the sound object"
PULSE_SERVER="unix:$SCRATCH/no-server" expect_status 0 timeout 60 "$prefix/bin/rovavudar" --headless "$SCRATCH/sound.vop"
[ "$OUT" = "available 1
error 0" ] || fail "the installed engine's media module: $OUT $ERR"

if command -v desktop-file-validate >/dev/null; then
  expect_status 0 desktop-file-validate "$prefix/share/applications/rovavudar.desktop"
  [ -z "$OUT$ERR" ] || fail "desktop-file-validate: $OUT$ERR"
else
  fail "desktop-file-validate is missing (scripts/setup.sh installs desktop-file-utils)"
fi
grep -q '^MimeType=application/x-rovavudar-package;' "$prefix/share/applications/rovavudar.desktop" ||
  fail "the desktop entry does not open packages"
if command -v update-mime-database >/dev/null; then
  expect_status 0 update-mime-database "$prefix/share/mime"
  [ -f "$prefix/share/mime/application/x-rovavudar-package.xml" ] || fail "the package type was not taken"
  grep -q '\*\.vop' "$prefix/share/mime/globs2" || fail "no *.vop glob in the mime database"
  grep -q 'application/x-rovavudar-package' "$prefix/share/mime/magic" || fail "no magic for packages"
else
  fail "update-mime-database is missing (scripts/setup.sh installs shared-mime-info)"
fi
grep -q '^\.TH ROVAVUDAR 1' "$prefix/share/man/man1/rovavudar.1" || fail "rovavudar.1 has no title line"
grep -q 'exit status' "$prefix/share/man/man1/vop.1" || fail "vop.1 lacks the help text"

# vop install / uninstall, with a package whose name and texts need quoting.
mkdir -p "$SCRATCH/obj"
printf 'event.initialize()\n  app.close()\nevent.end()\n' >"$SCRATCH/obj/identity.z"
"$VOP" pack "$SCRATCH/obj" -o "$SCRATCH/my clock.vop" --object myclock --short 'A "quoted" clock' \
  --long 'Costs 5% and $HOME' 2>/dev/null || fail "pack"
expect_status 0 "$VOP" install "$SCRATCH/my clock.vop" --autostart
installed="$XDG_DATA_HOME/rovavudar/objects/my clock.vop"
launcher="$XDG_DATA_HOME/applications/rovavudar-my clock.desktop"
autostart="$XDG_CONFIG_HOME/autostart/rovavudar-my clock.desktop"
[ -f "$installed" ] || fail "the package was not installed"
cmp -s "$installed" "$SCRATCH/my clock.vop" || fail "the installed package differs"
for entry in "$launcher" "$autostart"; do
  [ -f "$entry" ] || { fail "$entry is missing"; continue; }
  expect_status 0 desktop-file-validate "$entry"
  [ -z "$OUT$ERR" ] || fail "desktop-file-validate $entry: $OUT$ERR"
done
grep -qF "Exec=\"$BIN/rovavudar\" \"$installed\"" "$launcher" || fail "launcher Exec: $(grep Exec "$launcher")"
grep -qF 'Name=A "quoted" clock' "$launcher" || fail "launcher Name"
grep -qF 'StartupWMClass=myclock' "$launcher" || fail "the launcher names the window class"
expect_status 2 "$VOP" install
expect_status 1 "$VOP" install "$SCRATCH/none.vop"

expect_status 0 "$VOP" uninstall "my clock"
for file in "$installed" "$launcher" "$autostart"; do
  [ ! -e "$file" ] || fail "$file is still there"
done
expect_status 1 "$VOP" uninstall "my clock"
expect_in "$ERR" "not installed" "uninstall of nothing"
finish
