#!/usr/bin/env bash
# shortcut.create writes desktop entries: each one passes desktop-file-validate, and `gio launch`
# starts exactly the program and arguments the script gave, whatever quotes, dollars, percent signs,
# backslashes or line breaks they hold; a package runs in this engine.
source "$(dirname "$0")/support.bash"
links="$SCRATCH/links"
mkdir -p "$links" "$SCRATCH/maker" "$SCRATCH/echo"

# The program the entries start: it records its arguments, one per record, NUL-separated.
cat >"$SCRATCH/record" <<'SH'
#!/bin/sh
out="$(dirname "$0")/recorded"
printf '%s\0' "$@" >"$out.part" && mv "$out.part" "$out"
SH
chmod +x "$SCRATCH/record"

# A package that writes its parameters into the file its first parameter names.
cat >"$SCRATCH/echo/identity.z" <<'Z'
event.load()
  disk.file.save(app.getparam(1), app.getparam(2)"|"app.getparam(3))
  app.close()
event.end()
Z
"$VOP" pack "$SCRATCH/echo" -o "$SCRATCH/echo.vop" 2>/dev/null || fail "pack the echo object"
echo "no program" >"$SCRATCH/document.txt"

cat >"$SCRATCH/maker/identity.z" <<'Z'
event.load()
  &q=str.char(34)
  &nl=str.char(10)
  &dir=app.getparam(1)
  shortcut.create(&dir"/links/hostile.lnk", &dir"/record", "line one"&nl"Exec=evil", "", "$HOME 100% %f "&q"a b"&q" ;touch `id` back\slash "&q"say \"&q"hi\"&q&q)
  shortcut.create(&dir"/links/package.LNK", &dir"/echo.vop", "runs in the engine", "", &dir"/from-package $HOME ;x")
  shortcut.create(&dir"/links/document.lnk", &dir"/document.txt", "", &dir"/icon.png", "ignored")
  shortcut.create(&dir"/links/nofolder/x.lnk", &dir"/record")
  app.close()
event.end()
Z
expect_status 0 "$VOP" run "$SCRATCH/maker/identity.z" --headless --timeout 20 -- "$SCRATCH"

for entry in hostile package document; do
  file="$links/$entry.desktop"
  [ -f "$file" ] || { fail "$entry.desktop was not written: $(ls "$links")"; continue; }
  [ -x "$file" ] || fail "$entry.desktop is not executable by its owner"
  expect_status 0 desktop-file-validate "$file"
  [ -z "$OUT$ERR" ] || fail "desktop-file-validate $entry: $OUT$ERR"
done
[ ! -e "$links/nofolder" ] || fail "a folder that is not a standard one was made"
grep -q '^Comment=line one\\nExec=evil$' "$links/hostile.desktop" || fail "the line break was not escaped"
[ "$(grep -c '^Exec=' "$links/hostile.desktop")" -eq 1 ] || fail "a description added a key"
grep -q '^Exec="xdg-open" ' "$links/document.desktop" || fail "a document opens through xdg-open"

# gio launch, as a desktop starts the entry.
rm -f "$SCRATCH/recorded"
expect_status 0 gio launch "$links/hostile.desktop"
for _ in $(seq 100); do [ -f "$SCRATCH/recorded" ] && break; sleep 0.1; done
expected="$(printf '%s\0' '$HOME' '100%' '%f' 'a b' ';touch' '`id`' 'back\slash' 'say "hi"' | od -c)"
[ "$(od -c <"$SCRATCH/recorded" 2>/dev/null)" = "$expected" ] ||
  fail "the program got other arguments: $(tr '\0' '|' <"$SCRATCH/recorded" 2>/dev/null)"

QT_QPA_PLATFORM=offscreen expect_status 0 gio launch "$links/package.desktop"
for _ in $(seq 200); do [ -f "$SCRATCH/from-package" ] && break; sleep 0.1; done
[ "$(cat "$SCRATCH/from-package" 2>/dev/null)" = '$HOME|;x' ] ||
  fail "the package got other parameters: $(cat "$SCRATCH/from-package" 2>/dev/null)"
finish
