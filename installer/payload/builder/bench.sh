#!/usr/bin/env bash
# Compares the PLD1 encoder with xdelta3 and bsdiff on real assembly pairs:
# two releases of one .NET library from NuGet (fetched with `dotnet restore`
# into a cache beside the bench program), or pairs given as arguments.
#
#   installer/payload/builder/bench.sh BUILD_DIR [OLD NEW ...]
#
# Needs the Debian packages xdelta3 and bsdiff, and the target delta_bench.
set -euo pipefail

build=${1:?usage: bench.sh BUILD_DIR [OLD NEW ...]}
shift
bench="$build/installer/payload/builder/delta_bench"
[ -x "$bench" ] || { echo "bench.sh: build the target delta_bench first ($bench)" >&2; exit 1; }
command -v xdelta3 >/dev/null && command -v bsdiff >/dev/null ||
  { echo "bench.sh: install the Debian packages xdelta3 and bsdiff" >&2; exit 1; }

if [ $# -eq 0 ]; then
  cache="$build/installer/payload/bench-packages"
  project="$cache/fetch"
  mkdir -p "$project"
  cat > "$project/fetch.csproj" <<'XML'
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>net10.0</TargetFramework></PropertyGroup>
  <ItemGroup>
    <PackageDownload Include="Newtonsoft.Json" Version="[12.0.3];[13.0.1];[13.0.3]" />
  </ItemGroup>
</Project>
XML
  NUGET_PACKAGES="$cache/nuget" dotnet restore "$project/fetch.csproj" --nologo -v quiet >/dev/null
  lib="$cache/nuget/newtonsoft.json"
  set -- \
    "$lib/13.0.1/lib/net45/Newtonsoft.Json.dll" "$lib/13.0.3/lib/net45/Newtonsoft.Json.dll" \
    "$lib/13.0.1/lib/netstandard2.0/Newtonsoft.Json.dll" "$lib/13.0.3/lib/netstandard2.0/Newtonsoft.Json.dll" \
    "$lib/12.0.3/lib/net45/Newtonsoft.Json.dll" "$lib/13.0.1/lib/net45/Newtonsoft.Json.dll"
fi
exec "$bench" "$@"
