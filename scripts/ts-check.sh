#!/usr/bin/env bash
# Type-checks TypeScript files (and, after --js, JavaScript files with their
# JSDoc) with the pinned compiler of tests/ts, strict, against the stub of the
# page-side module "wisp-runtime"; nothing is emitted.
#   scripts/ts-check.sh <scratch folder> [--module name=file.ts]... [--js] <file>...
# --module makes `import ... from "name"` resolve to that file (a generated
# module, say). Files are taken as given (absolute, or from the current folder).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:?usage: ts-check.sh <scratch folder> [--module name=file]... [--js] <file>...}"
shift
mkdir -p "$work"
work="$(cd "$work" && pwd)"

paths="\"wisp-runtime\": [\"$repo/tests/ts/wisp-runtime.d.ts\"]"
js=false
files=()
while (($#)); do
  case "$1" in
    --module) shift; paths+=", \"${1%%=*}\": [\"$(realpath "${1#*=}")\"]" ;;
    --js) js=true ;;
    *) files+=("\"$(realpath "$1")\"") ;;
  esac
  shift
done
((${#files[@]})) || { echo "ts-check.sh: no files to check" >&2; exit 2; }

cp "$repo/tests/ts/package.json" "$repo/tests/ts/package-lock.json" "$work/"
# Reuse an install that matches the lock file; a changed pin reinstalls.
if ! cmp -s "$repo/tests/ts/package-lock.json" "$work/node_modules/.installed-lock" 2>/dev/null; then
  (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$repo/tests/ts/package-lock.json" "$work/node_modules/.installed-lock"
fi

list="$(IFS=,; echo "${files[*]}")"
cat > "$work/tsconfig.json" <<JSON
{
  "compilerOptions": {
    "strict": true,
    "noEmit": true,
    "target": "ES2022",
    "module": "ES2022",
    "moduleResolution": "bundler",
    "lib": ["ES2022", "DOM", "DOM.Iterable"],
    "types": [],
    "allowJs": $js,
    "checkJs": $js,
    "noUnusedLocals": true,
    "paths": { $paths }
  },
  "files": [$list]
}
JSON
"$work/node_modules/.bin/tsc" -p "$work/tsconfig.json"
echo "ts-check: ${#files[@]} file(s) type-check"
