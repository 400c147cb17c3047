#!/bin/sh
# Installs a built tree under the prefixes /usr and /usr/local (with DESTDIR) and checks each
# tree: the files, the installed program, and that vim and bash-completion find the editor files
# where they are put; then makes the Debian package, lists it, and installs and removes it with
# dpkg in a private root.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package test FAILED: $*"; exit 1; }
# Without the tool a check needs, it is skipped, unless CI=true, where it must run.
missing() {
  [ "${CI:-}" = "true" ] && fail "$1 not found (CI=true)"
  echo "package test: $1 not found, $2 not checked"
}

# Files every install must hold, relative to the prefix.
expected="bin/vexor
share/man/man1/vexor.1.gz
share/doc/vexor/README.md
share/doc/vexor/LICENSE
share/doc/vexor/copyright
share/doc/vexor/changelog.gz
share/doc/vexor/manual.md
share/doc/vexor/timings.png
share/doc/vexor/examples/hello.vxr
share/doc/vexor/examples/c-project/build.vxr
share/bash-completion/completions/vexor
share/vim/vimfiles/syntax/vexor.vim
share/vim/vimfiles/ftdetect/vexor.vim
share/vexor/textmate/vexor.tmLanguage.json"

# vim_finds VIMRC: a headless vim started with VIMRC sets the filetype and syntax of a script.
vim_finds() {
  : >"$work/build.vxr"
  vim -N -u "$1" -i NONE -es -c 'redir! > '"$work/vim.out" -c 'silent echo &filetype b:current_syntax' \
    -c 'redir END' -c 'qa!' "$work/build.vxr" </dev/null >/dev/null 2>&1 || true
  [ "$(tr -d '\n' <"$work/vim.out" 2>/dev/null)" = "vexor vexor" ]
}

# bash_finds DATA_DIR: bash-completion's loader, searching DATA_DIR, registers vexor's completion.
bash_finds() {
  XDG_DATA_DIRS=$1 bash -c '. /usr/share/bash-completion/bash_completion
    __load_completion vexor && complete -p vexor' 2>/dev/null | grep -q -- "-F _vexor vexor\$"
}

for prefix in /usr /usr/local; do
  echo "== cmake --install with DESTDIR and the prefix $prefix"
  dest=$work/dest$prefix
  DESTDIR="$work/dest" cmake --install "$build" --prefix "$prefix" >"$work/install.log"
  for f in $expected; do
    [ -f "$dest/$f" ] || fail "install under $prefix lacks $f"
  done
  "$dest/bin/vexor" -h | grep -q "Usage: vexor" || fail "the installed program does not run"
  for f in .gitignore c-project/.gitattributes; do
    [ ! -e "$dest/share/doc/vexor/examples/$f" ] || fail "install copies $f"
  done
  gzip -dc "$dest/share/man/man1/vexor.1.gz" | cmp -s - "$source/doc/vexor.1" ||
    fail "the compressed man page is not doc/vexor.1"

  # Debian's vim reads /usr/share/vim/vimfiles by default; the folder of another prefix is added
  # by the line the README gives.
  if command -v vim >/dev/null 2>&1; then
    if [ "$prefix" = /usr ]; then
      vim -N -u NONE -i NONE -es -c "redir! > $work/rtp" -c 'silent echo &rtp' -c 'redir END' \
        -c 'qa!' </dev/null >/dev/null 2>&1 || true
      grep -q "/usr/share/vim/vimfiles" "$work/rtp" || fail "vim does not read /usr/share/vim/vimfiles"
      printf 'let &rtp = substitute(&rtp, "/usr/share/vim/vimfiles", "%s", "g")\n' \
        "$dest/share/vim/vimfiles" >"$work/vimrc"
    else
      printf 'set runtimepath+=%s\n' "$dest/share/vim/vimfiles" >"$work/vimrc"
    fi
    printf 'filetype on\nsyntax on\n' >>"$work/vimrc"
    vim_finds "$work/vimrc" || fail "vim does not find the vim files installed under $prefix"
  else
    missing vim "the vim files"
  fi
  # bash-completion searches DATA_DIR/bash-completion/completions for each folder of
  # XDG_DATA_DIRS, which is /usr/local/share:/usr/share when it is not set.
  if [ -f /usr/share/bash-completion/bash_completion ]; then
    bash_finds "$dest/share" || fail "bash-completion does not find the completion under $prefix"
  else
    missing bash-completion "the completion's place"
  fi
done

command -v dpkg-deb >/dev/null 2>&1 || { missing dpkg-deb "the Debian package"; exit 0; }
echo "== cpack -G DEB"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log") ||
  { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$work"/pkg/vexor_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no vexor_*.deb made"
dpkg-deb -c "$deb" >"$work/contents"
for f in $expected; do
  grep -q " \./usr/$f\$" "$work/contents" || fail "package lacks /usr/$f"
done
[ "$(dpkg-deb -f "$deb" Package)" = vexor ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.6 ] || fail "package version"

echo "== dpkg -i and -r in a private root"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg="dpkg --root=$root --force-not-root --force-depends --force-script-chrootless"
$dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
for f in $expected; do
  [ -f "$root/usr/$f" ] || fail "dpkg -i did not place /usr/$f"
done
$dpkg -r vexor >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
left=$(find "$root/usr" -type f 2>/dev/null | head -n 5)
[ -z "$left" ] || fail "dpkg -r left files: $left"
echo "package test passed ($(basename "$deb"))"
