#!/usr/bin/env bash
# Keeps the module order: every include of another module's header must name
# a module that the including module may use.
#
#   scripts/check-modules.sh [--list] [--objects BUILD] [ROOT]
#
# The order is the list ENGINE_MODULES of ROOT/CMakeLists.txt (lowest
# first), the allowed mutual pairs are ENGINE_MODULE_PAIRS ("a:b" entries)
# there, and each module's CMakeLists.txt names the modules it builds on:
# engine_module(<lib> USES <module>...). A module may include the modules it
# names and, through them, everything they may use; a USES entry must lie
# below the module in the order. --list prints every cross-module include.
# A class declared in one module and defined (out-of-line members) in another
# fails as well (check_split_classes). With --objects, the order is checked on
# the link too, from the objects BUILD compiled (check_links): every symbol a
# module's objects leave undefined that another module defines must be
# defined in a module it may use, whatever the source declared it with (an
# include, a local extern, a generated file: the script parser's object is
# one of its module's).
# Exit status 1 when anything breaks the order; the output says what.
set -euo pipefail

list=0
build=""
while [ $# -gt 0 ]; do
    case $1 in
    --list) list=1 ;;
    --objects)
        build=$(cd "${2:?--objects needs a build folder}" && pwd)
        shift
        ;;
    *) break ;;
    esac
    shift
done
scripts=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(dirname "$scripts")}
cd "$root"

# The words of a set(NAME ...) call in the root CMakeLists.txt, comments cut.
cmake_set() {
    sed 's/#.*//' CMakeLists.txt | tr '\n' ' ' |
        grep -o "set( *$1 [^)]*)" | sed -e "s/^set( *$1//" -e 's/)$//' | tr -s ' ' '\n' | grep -v '^$' || true
}

mapfile -t modules < <(cmake_set ENGINE_MODULES)
mapfile -t pairs < <(cmake_set ENGINE_MODULE_PAIRS)
if [ "${#modules[@]}" -eq 0 ]; then
    echo "check-modules: no ENGINE_MODULES in $root/CMakeLists.txt" >&2
    exit 1
fi

declare -A rank allowed pair
for i in "${!modules[@]}"; do
    rank[${modules[$i]}]=$i
done
for p in "${pairs[@]}"; do
    a=${p%%:*} b=${p#*:}
    pair["$a $b"]=1
    pair["$b $a"]=1
done

failed=0
fail() {
    echo "check-modules: $*"
    failed=1
}

# What each present module declares, checked against the order; the allowed
# set is closed over the declared modules, lowest module first. Read with the
# shell's own words and patterns: a pipeline of tools for each module cost
# most of the check's time on a busy machine.
present=()
decl_re='engine_module\(([^)]*)\)'
for m in "${modules[@]}"; do
    [ -f "$m/CMakeLists.txt" ] || continue
    present+=("$m")
    # The file on one line, comments cut; its first engine_module(...) call.
    text=""
    while IFS= read -r line || [ -n "$line" ]; do
        text+="${line%%#*} "
    done <"$m/CMakeLists.txt"
    if ! [[ $text =~ $decl_re ]]; then
        fail "$m/CMakeLists.txt: no engine_module(...) call"
        continue
    fi
    words=${BASH_REMATCH[1]}
    acc=""
    seen=0
    for w in $words; do
        if [ "$w" = USES ]; then
            seen=1
            continue
        fi
        [ $seen = 1 ] || continue
        if [ -z "${rank[$w]+x}" ]; then
            fail "$m/CMakeLists.txt: USES names $w, which is not a module"
        elif [ "${rank[$w]}" -ge "${rank[$m]}" ]; then
            fail "$m/CMakeLists.txt: USES names $w, which is not below $m in the order"
        else
            acc+="$w ${allowed[$w]:-} "
        fi
    done
    # Each module once.
    declare -A listed=()
    allowed[$m]=""
    for w in $acc; do
        [ -n "${listed[$w]+x}" ] && continue
        listed[$w]=1
        allowed[$m]+="$w "
    done
    unset listed
done

# Every include of a file of a present module, checked in one pass: the
# module of a path is its longest module prefix.
[ ${#present[@]} -gt 0 ] || { echo "check-modules: no module folders"; exit 1; }
table=$(for m in "${present[@]}"; do echo "A $m ${allowed[$m]}"; done
    for k in "${!pair[@]}"; do echo "P $k"; done
    for m in "${modules[@]}"; do echo "M $m"; done)
# The grammar (.y) is read too: its prologue and actions are compiled into the
# generated parser, part of its module.
if ! grep -rnE --include='*.h' --include='*.hpp' --include='*.inl' --include='*.c' --include='*.cpp' --include='*.y' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "${present[@]}" |
    LC_ALL=C sort -t: -k1,1 -k2,2n |
    awk -v list=$list -v table="$table" '
        function moduleOf(path,    best, m) {
            best = ""
            for (m in isModule)
                if (index(path, m "/") == 1 && length(m) > length(best))
                    best = m
            return best
        }
        BEGIN {
            n = split(table, rows, "\n")
            for (i = 1; i <= n; ++i) {
                k = split(rows[i], w, " ")
                if (w[1] == "M") isModule[w[2]] = 1
                else if (w[1] == "P") pair[w[2] " " w[3]] = 1
                else if (w[1] == "A") { present[w[2]] = 1; for (j = 3; j <= k; ++j) allowed[w[2] " " w[j]] = 1 }
            }
            bad = 0
        }
        {
            c1 = index($0, ":"); file = substr($0, 1, c1 - 1); rest = substr($0, c1 + 1)
            c2 = index(rest, ":"); line = substr(rest, 1, c2 - 1); text = substr(rest, c2 + 1)
            inc = text
            sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", inc)
            sub(/[">].*$/, "", inc)
            if (!(file in owner)) owner[file] = moduleOf(file)
            from = owner[file]
            if (!(inc in target)) target[inc] = moduleOf(inc)
            to = target[inc]
            if (to == "" || to == from || !(from in present)) next
            if (list) print from " -> " to ": " file ":" line " includes " inc
            if ((from " " to) in allowed || (from " " to) in pair) next
            print "check-modules: " file ":" line " includes " inc ", but " from " may not use " to
            bad = 1
        }
        END { exit bad }'; then
    failed=1
fi

# A class lives in one module: its declaration (a class or struct with a body
# in a header) and its out-of-line members (functions, static data, the type
# information of E_TYPE_IMPL) lie in the same module. Otherwise the include
# check passes while the link points from the declaring module to whatever
# the defining one may use. A definition is a line at file scope (not
# indented) of the form [type] Class::member followed by ( = ; [ or {, or
# E_TYPE_IMPL(Class, ...); the class is the first name of the qualified
# name. Names that no header of a present module declares (namespaces,
# classes local to a source file) are not checked.
check_split_classes() {
    local decls defs
    decls=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.inl' \
        '^[[:space:]]*(class|struct)[[:space:]]+([A-Za-z_][A-Za-z0-9_]*[[:space:]]+)*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(final[[:space:]]*)?([:{]|$)' \
        "${present[@]}" || true)
    defs=$(grep -rnE --include='*.cpp' --include='*.c' \
        '^([A-Za-z_][^=(]*[[:space:]*&])?[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_~][A-Za-z0-9_]*)*::(~?[A-Za-z_][A-Za-z0-9_]*|operator[^(]*)[[:space:]]*[(=;[{]|^E_TYPE_IMPL\(' \
        "${present[@]}" || true)
    { echo "$decls" | sed 's/^/D:/'; echo "$defs" | sed 's/^/F:/'; } |
        LC_ALL=C awk -v modules="${modules[*]}" '
        function moduleOf(path,    best, m) {
            best = ""
            for (m in isModule)
                if (index(path, m "/") == 1 && length(m) > length(best))
                    best = m
            return best
        }
        function split3(s) {
            c1 = index(s, ":"); file = substr(s, 1, c1 - 1); s = substr(s, c1 + 1)
            c2 = index(s, ":"); line = substr(s, 1, c2 - 1); text = substr(s, c2 + 1)
        }
        BEGIN { k = split(modules, w, " "); for (i = 1; i <= k; ++i) isModule[w[i]] = 1; bad = 0; n = 0 }
        /^D:/ {
            split3(substr($0, 3))
            t = text
            sub(/^[ \t]*(class|struct)[ \t]+/, "", t)
            sub(/[ \t]*(final[ \t]*)?([:{].*)?$/, "", t)
            k = split(t, w, /[ \t]+/)
            name = w[k]
            m = moduleOf(file)
            if (!((name SUBSEP m) in declaredIn)) {
                declaredIn[name SUBSEP m] = 1
                where[name] = where[name] (where[name] == "" ? "" : ", ") file " (" m ")"
            }
            next
        }
        /^F:/ {
            split3(substr($0, 3))
            if (text ~ /^E_TYPE_IMPL\(/) {
                q = text; sub(/^E_TYPE_IMPL\([ \t]*/, "", q); sub(/[ \t,)].*$/, "", q)
                cls = q; what = "the type information of " q " (E_TYPE_IMPL)"
            } else {
                if (text ~ /^(using|return|namespace|typedef|static_assert|template)[^A-Za-z0-9_]/) next
                if (!match(text, /[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_~][A-Za-z0-9_]*)*::(~?[A-Za-z_][A-Za-z0-9_]*|operator[^(]*)[ \t]*[(=;[{]/)) next
                pre = substr(text, 1, RSTART - 1)
                if (pre !~ /^[A-Za-z0-9_:<>*&, \t]*$/) next
                q = substr(text, RSTART, RLENGTH); sub(/[ \t]*[(=;[{]$/, "", q)
                cls = q; sub(/::.*$/, "", cls)
                what = q
            }
            if (!(cls in where)) next
            m = moduleOf(file)
            if ((cls SUBSEP m) in declaredIn) next
            key = file SUBSEP cls
            if (!(key in count)) {
                order[++n] = key
                first[key] = file ":" line " defines " what
            }
            ++count[key]
            bad = 1
        }
        END {
            for (i = 1; i <= n; ++i) {
                key = order[i]
                cls = substr(key, index(key, SUBSEP) + 1)
                more = count[key] > 1 ? " (and " count[key] - 1 " more of its members there)" : ""
                print "check-modules: " first[key] more ", but " cls " is declared in " where[cls] "; a class lives in one module"
            }
            exit bad
        }'
}

if ! check_split_classes; then
    failed=1
fi

# No boundary is installed by a static initialiser: the installs run in the
# module's register<M>Services() (ARCHITECTURE.md), so a program has wired
# what it called, in module order, and a static link drops nothing silently.
# Refused, at namespace scope: a variable whose initialiser assigns or calls
# a set...Hook/Handler/Reader/Factory or an install.../register... function
# (`const bool x = (h = f, true);`, an immediately-invoked lambda), and an
# object of a struct defined with it whose constructor does so. Class type records (constructor calls without
# an assignment) pass.
check_static_installs() {
    local files
    files=$(find "$@" \( -name '*.cpp' -o -name '*.h' \) -type f | LC_ALL=C sort)
    [ -n "$files" ] || return 0
    # shellcheck disable=SC2086
    awk '
        function depth(s,    t, o, c) {
            t = s; o = gsub(/[({]/, "", t); t = s; c = gsub(/[)}]/, "", t); return o - c
        }
        function assigns(s) {
            gsub(/[=!<>+*\/%&|^-]=|==/, "", s)
            return s ~ /=/ || s ~ /[sS]et[A-Za-z0-9_]*(Hooks?|Handler|Reader|Factory|Probes)[ \t]*\(/ ||
                s ~ /(^|[^A-Za-z0-9_])(install|register)[A-Za-z0-9_]*[ \t]*\(/
        }
        # The leading bracketed group of s (the initialiser of the first declarator
        # when it opens with a bracket).
        function group(s,    i, c, d) {
            d = 0
            for (i = 1; i <= length(s); ++i) {
                c = substr(s, i, 1)
                if (c == "(" || c == "[" || c == "{") ++d
                else if (c == ")" || c == "]" || c == "}") { if (--d == 0 && c == ")") return substr(s, 1, i) }
            }
            return s
        }
        function report(file, line, what) {
            print "check-modules: " file ":" line ": " what " is installed by a static initialiser; install it from register<Module>Services() (ARCHITECTURE.md)"
            bad = 1
        }
        FNR == 1 { mode = ""; }
        mode == "var" {
            text = text " " $0; d += depth($0)
            if (d <= 0 && $0 ~ /;[ \t]*(\/\/.*)?$/) {
                init = text; sub(/^[^=]*=[ \t]*/, "", init)
                if (init ~ /^[([]/ && assigns(group(init))) report(FILENAME, start, "\"" name "\"")
                mode = ""
            }
            next
        }
        mode == "struct" {
            if ($0 ~ ("^[ \t]*" sname "[ \t]*\\(\\)")) {
                ctor = 1; body = $0; sub(/^[^)]*\)/, "", body)
                if (assigns(body)) hit = 1
            } else if (ctor && $0 !~ /^[ \t]*\/\//) { if (assigns($0)) hit = 1 }
            if ($0 ~ /^\}/) {
                if (hit && $0 ~ /^\}[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*;/) report(FILENAME, start, "struct " sname)
                mode = ""
            }
            next
        }
        /^(\[\[maybe_unused\]\][ \t]+)?(static[ \t]+)?(const[ \t]+)?(bool|int|auto|char)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=/ {
            name = $0; sub(/[ \t]*=.*/, "", name); sub(/.*[ \t]/, "", name)
            start = FNR; text = $0; d = depth($0)
            if (d <= 0 && $0 ~ /;[ \t]*(\/\/.*)?$/) {
                init = text; sub(/^[^=]*=[ \t]*/, "", init)
                if (init ~ /^[([]/ && assigns(group(init))) report(FILENAME, start, "\"" name "\"")
            } else mode = "var"
            next
        }
        /^struct[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*$/ {
            sname = $2; start = FNR; mode = "struct"; ctor = 0; hit = 0
            next
        }
        END { exit bad }' $files
}

present_dirs=()
for m in "${present[@]}"; do
    present_dirs+=("$m")
done
if ! check_static_installs "${present_dirs[@]}"; then
    failed=1
fi

# The order on the link: the objects of BUILD (compile_commands.json names
# each, generated sources included), each module's undefined symbols against
# the modules that define them (nm). A symbol that a module it may use (or
# its pair) defines passes, and so does one that no object of the build
# defines (the C and C++ libraries, ODE, zlib...); one defined only in a
# module it may not use, or only by the composition root (linked into the
# engine library beside them), fails, with the file that refers to it.
check_links() {
    local objects
    objects=$(python3 "$scripts/unitfiles.py" --objects "$build" "${modules[@]}" 2>&1) ||
        { echo "check-modules: $objects"; return 1; }
    [ -n "$objects" ] || { echo "check-modules: $build: no objects: build first"; return 1; }
    local srcroot=$PWD
    { printf '%s\n' "$objects" | sed 's/^/O\t/'
      printf '%s\n' "$objects" | cut -f2 | xargs nm -P -A 2>/dev/null | sed 's/^/N\t/'; } |
    LC_ALL=C awk -F'\t' -v table="$table" -v build="$build/" -v root="$srcroot/" '
        BEGIN {
            n = split(table, rows, "\n")
            for (i = 1; i <= n; ++i) {
                k = split(rows[i], w, " ")
                if (w[1] == "P") pair[w[2] " " w[3]] = 1
                else if (w[1] == "A") { for (j = 3; j <= k; ++j) allowed[w[2] " " w[j]] = 1 }
            }
            bad = 0
        }
        $1 == "O" { owner[$3] = $2; sources[$3] = $4; next }
        $1 == "N" {
            # "object: symbol type [value size]"
            line = $2
            c = index(line, ": ")
            obj = substr(line, 1, c - 1)
            split(substr(line, c + 2), w, " ")
            sym = w[1]; type = w[2]
            m = owner[obj]
            if (m == "") next
            if (type == "U" && m != "root") {
                if (!((m SUBSEP sym) in needs)) {
                    needs[m SUBSEP sym] = obj
                    order[++count] = m SUBSEP sym
                }
            } else if (type ~ /^[TDBRCVWGSuvi]$/) {
                if (!((sym SUBSEP m) in definedIn)) {
                    definedIn[sym SUBSEP m] = obj
                    definers[sym] = definers[sym] " " m
                }
            }
            next
        }
        function demangled(sym,    cmd, out) {
            out = sym
            cmd = "c++filt -- \"" sym "\""
            cmd | getline out
            close(cmd)
            return out
        }
        # The file of a list that names the symbol (a unit holds several).
        function fileNaming(list, sym,    bare, type, found) {
            bare = demangled(sym)
            sub(/\(.*$/, "", bare); sub(/.*::/, "", bare); sub(/.*[ *&]/, "", bare)
            found = fileWithWord(list, bare)
            # A type record'"'"'s id is written by E_TYPE_IMPL(Class, ...).
            if (found == "" && bare ~ /_ClassID$/) {
                type = bare; sub(/_ClassID$/, "", type)
                found = fileWithWord(list, type)
            }
            return found != "" ? found : listed(list)
        }
        function fileWithWord(list, word,    f, k, i, l, re) {
            if (word !~ /^[A-Za-z_][A-Za-z0-9_]*$/) return ""
            re = "(^|[^A-Za-z0-9_])" word "([^A-Za-z0-9_]|$)"
            k = split(list, f, ";")
            for (i = 1; i <= k; ++i) {
                while ((getline l < f[i]) > 0)
                    if (l ~ re) { close(f[i]); return f[i] }
                close(f[i])
            }
            return ""
        }
        function listed(list,    f, k, i, l) {
            k = split(list, f, ";")
            if (k == 1) return f[1]
            l = ""
            for (i = 1; i <= k; ++i) l = l (i > 1 ? ", " : "") shown(f[i])
            return "one of " l
        }
        function shown(path) {
            if (index(path, root) == 1) return substr(path, length(root) + 1)
            if (index(path, build) == 1) return "(generated) " substr(path, length(build) + 1)
            return path
        }
        END {
            for (i = 1; i <= count; ++i) {
                split(order[i], key, SUBSEP)
                m = key[1]; sym = key[2]
                if (!(sym in definers)) continue
                # The global allocation functions are the language runtime'"'"'s;
                # the memory tracker replaces them for every caller.
                if (sym ~ /^_Z(nw|na|dl|da)[mPvjS]/) continue
                if ((sym SUBSEP m) in definedIn) continue
                k = split(definers[sym], d, " ")
                ok = 0; to = ""
                for (j = 1; j <= k; ++j) {
                    if ((m " " d[j]) in allowed || (m " " d[j]) in pair) { ok = 1; break }
                    if (to == "" || d[j] != "root") to = d[j]
                }
                if (ok) continue
                obj = needs[order[i]]
                plain = demangled(sym)
                from = shown(fileNaming(sources[obj], sym))
                defobj = definedIn[sym SUBSEP to]
                at = shown(fileNaming(sources[defobj], sym))
                if (to == "root")
                    print "check-modules: " from " refers to " plain ", defined in " at ", the composition root: no module may use it"
                else
                    print "check-modules: " from " refers to " plain ", defined in " at ", but " m " may not use " to " (the link follows the order too: name " to " in its USES or add a boundary)"
                bad = 1
            }
            exit bad
        }'
}

if [ -n "$build" ] && ! check_links; then
    failed=1
fi

if [ $failed = 1 ]; then
    echo "check-modules: the module order is broken (see ARCHITECTURE.md)"
    exit 1
fi
echo "check-modules: ${#present[@]} modules keep their order"
