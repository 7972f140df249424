#!/usr/bin/env bash
# Builds the Debian package from an existing build tree with cpack and checks:
#  - its files: the binary, the desktop entry and the icon at every size, and
#    nothing else (no tests, simulator, headers or libraries); the binary has
#    no RPATH/RUNPATH (it links system libraries only);
#  - each icon PNG has the size of the folder it is in;
#  - its control fields, and that Depends names the package of every shared
#    library the binary links and of every Qt QML module the QML imports
#    (directly or through the Qt modules themselves);
#  - the desktop entry is valid and names the packaged program and icon;
#  - the copyright file lists every part made by others that the binary
#    includes, the changelog and manual page are there, and the AppStream
#    metainfo is valid and launches the packaged desktop entry;
#  - with --lintian, lintian finds no error and no warning.
# Every failure is reported; the exit status is non-zero if there was one.
set -uo pipefail

usage() {
    echo "usage: $0 --build-dir DIR --work-dir DIR --source-dir DIR --qt-qml-dir DIR --version X.Y.Z --binary FILE [--lintian]" >&2
    exit 2
}

build_dir= work_dir= source_dir= qt_qml_dir= version= binary= lintian=0
while (($#)); do
    case "$1" in
        --lintian) lintian=1; shift; continue ;;
        --build-dir) build_dir=$2 ;;
        --work-dir) work_dir=$2 ;;
        --source-dir) source_dir=$2 ;;
        --qt-qml-dir) qt_qml_dir=$2 ;;
        --version) version=$2 ;;
        --binary) binary=$2 ;;
        *) usage ;;
    esac
    shift 2 || usage
done
[[ -n "$build_dir" && -n "$work_dir" && -n "$source_dir" && -n "$qt_qml_dir" && -n "$version" && -n "$binary" ]] || usage

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
die() {
    echo "FAIL: $*" >&2
    exit 1
}

tools=(cpack dpkg-deb dpkg dpkg-shlibdeps readelf ldd file desktop-file-validate appstreamcli)
((lintian)) && tools+=(lintian)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || die "$tool not found (scripts/install-deps.sh installs it)"
done
[[ -x "$binary" ]] || die "$binary is missing: build the wattmere target before running this test"
[[ -f "$build_dir/CPackConfig.cmake" ]] || die "$build_dir/CPackConfig.cmake is missing"

# --- build the package --------------------------------------------------------
rm -rf "$work_dir"
mkdir -p "$work_dir/out" "$work_dir/root"
if ! cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work_dir/out" >"$work_dir/cpack.log" 2>&1; then
    cat "$work_dir/cpack.log" >&2
    die "cpack failed"
fi
shopt -s nullglob
debs=("$work_dir"/out/*.deb)
shopt -u nullglob
((${#debs[@]} == 1)) || die "expected one .deb in $work_dir/out, found ${#debs[@]}"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[[ "$(basename "$deb")" == "wattmere_${version}_${arch}.deb" ]] ||
    fail "package file is $(basename "$deb"), expected wattmere_${version}_${arch}.deb"

# --- files ----------------------------------------------------------------------
icon_sizes=(16 24 32 48 64 128 256 512)
metainfo=usr/share/metainfo/invalid.corvane.Wattmere.metainfo.xml
expected=(usr/bin/wattmere usr/share/applications/wattmere.desktop
          usr/share/icons/hicolor/scalable/apps/wattmere.svg
          usr/share/doc/wattmere/copyright usr/share/doc/wattmere/changelog.gz
          usr/share/man/man1/wattmere.1.gz "$metainfo")
for n in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${n}x${n}/apps/wattmere.png")
done

listing=$(dpkg-deb -c "$deb") || die "dpkg-deb -c failed on $deb"
declare -A packaged=()
while read -r mode owner _size _date _time path _rest; do
    path=${path#./}
    [[ "$mode" == d* ]] && continue
    packaged[$path]=$mode
    [[ "$owner" == root/root ]] || fail "$path is owned by $owner, expected root/root"
done <<<"$listing"

for path in "${expected[@]}"; do
    [[ -n "${packaged[$path]:-}" ]] || fail "missing from the package: /$path"
done
for path in "${!packaged[@]}"; do
    found=0
    for want in "${expected[@]}"; do
        [[ "$path" == "$want" ]] && { found=1; break; }
    done
    ((found)) || fail "unexpected file in the package: /$path"
done
[[ "${packaged[usr/bin/wattmere]:-}" == -rwxr-xr-x ]] ||
    fail "/usr/bin/wattmere has mode ${packaged[usr/bin/wattmere]:-none}, expected -rwxr-xr-x"

dpkg-deb -x "$deb" "$work_dir/root" || die "dpkg-deb -x failed on $deb"
root=$work_dir/root
for n in "${icon_sizes[@]}"; do
    png=$root/usr/share/icons/hicolor/${n}x${n}/apps/wattmere.png
    [[ -f "$png" ]] || continue
    desc=$(file -b "$png")
    [[ "$desc" == "PNG image data, $n x $n,"* ]] || fail "${png#"$root"} is not a ${n}x${n} PNG: $desc"
done
svg=$root/usr/share/icons/hicolor/scalable/apps/wattmere.svg
if [[ -f "$svg" ]]; then
    [[ "$(file -b "$svg")" == SVG* ]] || fail "${svg#"$root"} is not an SVG: $(file -b "$svg")"
fi

# --- control fields ---------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == wattmere ]] || fail "Package is '$(field Package)', expected wattmere"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', expected $version"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture is '$(field Architecture)', expected $arch"
[[ "$(field Maintainer)" == *?" <"?*@?*">" ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
for f in Description Section Homepage; do
    [[ -n "$(field "$f")" ]] || fail "control field $f is empty"
done

# Package names in Depends, without versions, alternatives or architectures.
declare -A depends=()
while read -r name; do
    [[ -n "$name" ]] && depends[$name]=1
done < <(field Depends | tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/:.*//; s/[[:space:]]//g')
echo "Depends: $(field Depends)"

require_depend() { # <package> <why>
    [[ -n "${depends[$1]:-}" ]] || fail "Depends lacks $1 ($2)"
}
require_depend_like() { # <regex> <what>
    local name
    for name in "${!depends[@]}"; do
        [[ "$name" =~ $1 ]] && return 0
    done
    fail "Depends names no package for $2 (expected one matching $1)"
}
require_depend_like '^libqt6core6' 'Qt Core'
require_depend_like '^libqt6quick6' 'Qt Quick'
require_depend_like '^libqcoro6' 'QCoro'
require_depend_like '^libsimdjson' 'simdjson'
require_depend_like '^libsodium' 'libsodium'
# The private Qt Quick class the accessible controls extend: the package
# needs Qt's QML and Quick of the same private ABI, and no narrower pin.
abi="qt6-declarative-abi (= $(dpkg-query -W -f='${Version}' libqt6quick6 | sed -E 's/^([0-9.]+).*/\1/'))"
[[ ", $(field Depends), " == *", $abi, "* ]] || fail "Depends lacks '$abi'"
[[ "$(field Depends)" != *"libqt6quick6 (<<"* ]] || fail "Depends still pins libqt6quick6 to one release: $(field Depends)"
[[ ", $(field Recommends), " == *", qt6-wayland, "* ]] || fail "Recommends lacks qt6-wayland (native Wayland windows)"
[[ ", $(field Recommends), " == *", qt6-xdgdesktopportal-platformtheme, "* ]] ||
    fail "Recommends lacks qt6-xdgdesktopportal-platformtheme (the desktop's own save dialog)"

# The package that owns a file, asked with and without the /usr prefix
# (Debian 12 merges /lib into /usr/lib, dpkg knows one of the two).
owner_of() {
    local path=$1 alt
    case "$path" in
        /usr/*) alt=${path#/usr} ;;
        *) alt=/usr$path ;;
    esac
    { dpkg -S "$path" 2>/dev/null || dpkg -S "$alt" 2>/dev/null; } | head -n 1 | cut -d: -f1
}

# Every shared library the packaged binary links.
packaged_binary=$root/usr/bin/wattmere
if [[ -x "$packaged_binary" ]]; then
    search_path=$(readelf -d "$packaged_binary" | grep -E '\((RPATH|RUNPATH)\)')
    [[ -z "$search_path" ]] || fail "/usr/bin/wattmere carries a library search path: $search_path"
    libs=$(ldd "$packaged_binary") || die "ldd failed on the packaged binary"
    while read -r soname; do
        # "soname => path (address)", or "path (address)" for the loader
        path=$(awk -v s="$soname" '
            $1 == s && $2 == "=>" { print $3; exit }
            substr($1, length($1) - length(s)) == "/" s { print $1; exit }' <<<"$libs")
        if [[ -z "$path" || "$path" == "not" ]]; then
            fail "$soname, linked by the binary, is not found on this system"
            continue
        fi
        pkg=$(owner_of "$(readlink -f "$path")")
        [[ -n "$pkg" ]] || pkg=$(owner_of "$path")
        if [[ -z "$pkg" ]]; then
            fail "no installed package owns $path ($soname)"
            continue
        fi
        require_depend "$pkg" "it ships $soname"
    done < <(readelf -d "$packaged_binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
fi

# Every Qt QML module imported at run time: the imports of our QML files, then
# the imports of those Qt modules (qmldir import/depends lines and their own
# QML files), transitively. Our own modules are compiled into the binary (their
# qmldir is in the build tree) and need no package.
qml_imports() { # <files...>: the module URIs imported
    sed -nE 's/^[[:space:]]*import[[:space:]]+([A-Za-z_][A-Za-z0-9_.]*).*/\1/p' "$@" 2>/dev/null | sort -u
}
declare -A seen=()
queue=()
while read -r uri; do
    queue+=("direct:$uri")
done < <(find "$source_dir/src" "$source_dir"/corvane_* -name '*.qml' -print0 | xargs -0 -r \
             sed -nE 's/^[[:space:]]*import[[:space:]]+([A-Za-z_][A-Za-z0-9_.]*).*/\1/p' | sort -u)
((${#queue[@]} > 0)) || fail "no QML import found under $source_dir/src"
qml_packages=()
while ((${#queue[@]} > 0)); do
    item=${queue[0]}
    queue=("${queue[@]:1}")
    origin=${item%%:*}
    uri=${item#*:}
    [[ -n "${seen[$uri]:-}" ]] && continue
    seen[$uri]=1
    module_dir=$qt_qml_dir/${uri//.//}
    if [[ ! -f "$module_dir/qmldir" ]]; then
        # Our modules are built into the binary. Qt modules built into a
        # library (no qmldir) come with that library.
        if [[ "$origin" == direct && ! -f "$build_dir/qml/${uri//.//}/qmldir" ]]; then
            fail "QML import $uri is neither ours nor an installed Qt module ($module_dir/qmldir)"
        fi
        continue
    fi
    pkg=$(owner_of "$module_dir/qmldir")
    if [[ -z "$pkg" ]]; then
        fail "no installed package owns $module_dir/qmldir (QML module $uri)"
    else
        qml_packages+=("$pkg")
        require_depend "$pkg" "QML module $uri"
    fi
    while read -r dep; do
        queue+=("qt:$dep")
    done < <({
        sed -nE 's/^(import|depends)[[:space:]]+([A-Za-z_][A-Za-z0-9_.]*).*/\2/p' "$module_dir/qmldir"
        shopt -s nullglob
        files=("$module_dir"/*.qml)
        ((${#files[@]})) && qml_imports "${files[@]}"
    } | sort -u)
done
echo "QML module packages: $(printf '%s\n' "${qml_packages[@]}" | sort -u | tr '\n' ' ')"

# --- desktop entry --------------------------------------------------------
desktop=$root/usr/share/applications/wattmere.desktop
if [[ -f "$desktop" ]]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects /usr/share/applications/wattmere.desktop"
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    program=${exec_line%% *}
    [[ -n "$program" && -x "$root/usr/bin/${program##*/}" ]] ||
        fail "desktop entry Exec '$exec_line' does not start a packaged program"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [[ -n "$icon" && -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] ||
        fail "desktop entry Icon '$icon' is not a packaged icon"
    grep -qx 'Name=Wattmere' "$desktop" || fail "desktop entry Name is not Wattmere"
fi

# --- documentation and licences ---------------------------------------------
copyright=$root/usr/share/doc/wattmere/copyright
if [[ -f "$copyright" ]]; then
    head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not in Debian's machine-readable format"
    # Every part made by others compiled into the binary, with its licence
    # (resource names are UTF-16 big-endian in the binary).
    resources=$(strings -e b "$packaged_binary")
    for part in 'fonts/MaterialIcons-Regular.ttf:Apache-2.0' 'fonts/DejaVuSans.ttf:bitstream-vera'; do
        file=${part%%:*} licence=${part#*:}
        awk -v f="$file" -v l="License: $licence" '
            /^Files:/ { inside = index($0, f) > 0 }
            inside && index($0, l) == 1 { found = 1 }
            END { exit !found }' "$copyright" || fail "the copyright file does not give $file under $licence"
        grep -qF "${file#fonts/}" <<<"$resources" ||
            fail "$file is listed in the copyright file but not compiled into the binary"
    done
fi
changelog=$root/usr/share/doc/wattmere/changelog.gz
if [[ -f "$changelog" ]]; then
    zcat "$changelog" | head -n 1 | grep -q "^wattmere ($version) " ||
        fail "the changelog does not start with version $version"
fi
manpage=$root/usr/share/man/man1/wattmere.1.gz
if [[ -f "$manpage" ]]; then
    page=$(zcat "$manpage")
    grep -q '^\.TH WATTMERE "1"' <<<"$page" || fail "the manual page has no WATTMERE(1) title"
    for option in --bmrs-origin --new-window --no-alerts --version; do
        grep -qF -- "${option//-/\\-}" <<<"$page" || fail "the manual page does not describe $option"
    done
fi
if [[ -f "$root/$metainfo" ]]; then
    appstreamcli validate --no-net "$root/$metainfo" || fail "appstreamcli rejects /$metainfo"
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$root/$metainfo")
    [[ -n "$launchable" && -f "$root/usr/share/applications/$launchable" ]] ||
        fail "the metainfo launches '$launchable', which is not a packaged desktop entry"
    version_listed=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$root/$metainfo" | head -n 1)
    [[ "$version_listed" == "$version" ]] || fail "the metainfo's newest release is '$version_listed', not $version"
fi

# --- lintian ------------------------------------------------------------------
if ((lintian)); then
    if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb"; then
        fail "lintian reports errors or warnings"
    fi
fi

if ((failures)); then
    echo "$failures check(s) failed for $deb" >&2
    exit 1
fi
echo "OK: $deb"
