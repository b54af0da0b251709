#!/usr/bin/env python3
"""Checks our WebView2 declarations (windows/webview2_api*.h) against the published SDK.

A COM call is "entry n of the object's method table", so a declaration with a
method missing, added or out of order calls the wrong function at run time, and
nothing else would tell. This check compares, for every name the headers
declare, what our declaration really compiles to with what the SDK publishes.

Two steps:

  layout-source OUT.cpp HEADER...
      (build time) Reads our headers and writes a C++ program that includes
      them and prints one line per fact:
        slot <interface> <method> = n   the method-table entry a call through our
                                        declaration uses, found by calling the
                                        method on a fake object whose table
                                        entries record their own index
        params <interface> <method> = the parameter types, as the compiler
                                        spells them
        iid <interface> = <guid>        IID_<interface>
        kiid <interface> = <guid>       <interface>::kIid
        enum <name> = <value>           each enumerator
        size <struct> = <bytes>, offset <struct> <field> = <bytes>
      The program is built with the product's compiler and flags
      (webview2_api_layout in windows/webview2_api_check.cmake).

  check --layout-exe EXE --cc CC --cxx CXX --work DIR --run RUNNER...
      (test time) Restores the NuGet package Microsoft.Web.WebView2 at the pinned
      version below into DIR with `dotnet restore` (THIS NEEDS THE NETWORK the
      first time; a failed restore fails the check, it never skips), runs EXE,
      writes a C program that prints the same facts from the SDK's own WebView2.h
      in C mode (offsetof(<interface>Vtbl, <method>) / sizeof(void*), and the
      total entries of each table, so a method missing at the end of an
      interface shows too) and a C++ one that prints the parameter types from
      its C++ declarations, builds them with CC and CXX, runs them, and
      compares. Any difference fails with the name and both values.

Nothing of the SDK enters the repository or the product: it lives in the build
folder, and only the check's two throwaway programs include it.
"""

import argparse
import os
import re
import subprocess
import sys
from pathlib import Path

SDK_PACKAGE = "Microsoft.Web.WebView2"
SDK_VERSION = "1.0.4314.35"


# ---------------------------------------------------------------- our headers


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def parse_headers(paths):
    """Returns (interfaces, enumerators, structs) declared in the headers.

    interfaces: [(name, [method, ...])] in declaration order
    enumerators: [name, ...]
    structs: [(name, [field, ...])] (the plain value structs)
    """
    interfaces, enumerators, structs = [], [], []
    for path in paths:
        text = strip_comments(Path(path).read_text())
        found_methods, found_enums = 0, 0
        for m in re.finditer(r"\bstruct\s+(\w+)\s*:\s*(?:public\s+)?(\w+)\s*\{(.*?)\n\};", text, re.S):
            name, body = m.group(1), m.group(3)
            methods = re.findall(r"virtual\s+HRESULT\s+STDMETHODCALLTYPE\s+(\w+)\s*\(", body)
            # A virtual function of another shape would take a slot unchecked.
            if len(methods) != len(re.findall(r"\bvirtual\b", body)):
                sys.exit(f"webview2_api_check: {path}: {name} has a virtual method that is not "
                         "'virtual HRESULT STDMETHODCALLTYPE Name(...)'; the check cannot see its slot")
            if not methods:
                sys.exit(f"webview2_api_check: {path}: {name} declares no method")
            interfaces.append((name, methods))
            found_methods += len(methods)
        for m in re.finditer(r"\benum\s+(\w+)\s*:\s*\w+\s*\{(.*?)\};", text, re.S):
            enumerators += re.findall(r"(\w+)\s*=", m.group(2))
            found_enums += 1
        # Whatever this reader did not recognise would go unchecked: refuse it.
        if found_methods != len(re.findall(r"\bvirtual\b", text)) or found_enums != len(re.findall(r"\benum\b", text)):
            sys.exit(f"webview2_api_check: {path}: an interface or enum is written in a shape this check does not "
                     "read ('struct Name : Base {' ... '};' at the line start, 'enum Name : int {')")
        for m in re.finditer(r"\bstruct\s+(\w+)\s*\{(.*?)\n\};", text, re.S):
            fields = re.findall(r"^\s*[\w:]+\s+(\w+)\s*;", m.group(2), re.M)
            structs.append((m.group(1), fields))
    if not interfaces:
        sys.exit("webview2_api_check: no interface found in " + " ".join(map(str, paths)))
    return interfaces, enumerators, structs


# The parameter types of a method as the compiler spells them, after
# "params <interface> <method> =". Both sides are compiled by the same
# compiler, so the spellings compare directly once our namespace is taken off.
PARAMS_HELPERS = r"""
template <class T>
void PrintType() {
  // "void {anonymous}::PrintType() [with T = <type>]"
  const char* text = __PRETTY_FUNCTION__;
  const char* type = std::strstr(text, "T = ") + 4;
  std::printf(" %.*s,", static_cast<int>(std::strlen(type) - 1), type);
}
template <class I, class... A>
void PrintParams(const char* iface, const char* method, HRESULT (STDMETHODCALLTYPE I::*)(A...)) {
  std::printf("params %s %s =", iface, method);
  (PrintType<A>(), ...);
  std::printf("\n");
}
"""

LAYOUT_PRELUDE = r"""// Generated by windows/webview2_api_check.py from windows/webview2_api*.h; do not edit.
// Prints, for every declared name, what our declarations compile to.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

#include "windows/webview2_api.h"

namespace {

namespace wv2 = wisp::wv2;

// A fake COM object whose method table entry n records n. Calling a method
// through our declaration on it shows the entry the compiler really uses. On
// x64 the caller removes the arguments, so one recorder shape serves every
// method whatever its parameters.
int g_slot = -1;
template <int N>
HRESULT STDMETHODCALLTYPE Record(void*) {
  g_slot = N;
  return S_OK;
}
constexpr int kTableSize = 512;
void* g_table[kTableSize];
template <int... N>
void FillTable(std::integer_sequence<int, N...>) {
  ((g_table[N] = reinterpret_cast<void*>(&Record<N>)), ...);
}
struct FakeObject {
  void** table;
} g_object{g_table};

template <class I, class... A>
int SlotOf(HRESULT (STDMETHODCALLTYPE I::*method)(A...)) {
  g_slot = -1;
  I* object = reinterpret_cast<I*>(&g_object);
  (object->*method)(A{}...);
  return g_slot;
}

void PrintGuid(const char* kind, const char* name, const GUID& g) {
  std::printf("%s %s = %08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x\n", kind, name,
              static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
              g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}
""" + PARAMS_HELPERS + r"""
}  // namespace

int main() {
  FillTable(std::make_integer_sequence<int, kTableSize>{});
"""


def layout_source(out, headers):
    interfaces, enumerators, structs = parse_headers(headers)
    lines = [LAYOUT_PRELUDE]
    for name, methods in interfaces:
        for method in methods:
            lines.append(f'  std::printf("slot {name} {method} = %d\\n", SlotOf(&wv2::{name}::{method}));\n')
            lines.append(f'  PrintParams("{name}", "{method}", &wv2::{name}::{method});\n')
        lines.append(f'  PrintGuid("iid", "{name}", wv2::IID_{name});\n')
        lines.append(f'  PrintGuid("kiid", "{name}", wv2::{name}::kIid);\n')
    for e in enumerators:
        lines.append(f'  std::printf("enum {e} = %ld\\n", static_cast<long>(wv2::{e}));\n')
    for name, fields in structs:
        lines.append(f'  std::printf("size {name} = %u\\n", static_cast<unsigned>(sizeof(wv2::{name})));\n')
        for f in fields:
            lines.append(f'  std::printf("offset {name} {f} = %u\\n", '
                         f'static_cast<unsigned>(offsetof(wv2::{name}, {f})));\n')
    lines.append('  std::printf("end\\n");\n  return 0;\n}\n')
    text = "".join(lines)
    # Rewrite only on change, so an unchanged header set does not rebuild the program.
    if not Path(out).exists() or Path(out).read_text() != text:
        Path(out).write_text(text)


# ---------------------------------------------------------------- the SDK side


def fetch_sdk(work):
    """Restores the pinned SDK package into work/packages; returns its include folder."""
    packages = work / "packages"
    include = packages / SDK_PACKAGE.lower() / SDK_VERSION / "build" / "native" / "include"
    if (include / "WebView2.h").exists():
        return include
    try:
        major = subprocess.run(["dotnet", "--version"], capture_output=True, text=True,
                               check=True).stdout.strip().split(".")[0]
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"webview2_api_check: FAILED: the .NET SDK (dotnet) is needed to fetch {SDK_PACKAGE} "
                 f"{SDK_VERSION}: {e}")
    project = work / "fetch"
    project.mkdir(parents=True, exist_ok=True)
    # A throwaway project whose only job is to make the ordinary client fetch the package.
    (project / "fetch.csproj").write_text(f"""<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup>
    <TargetFramework>net{major}.0</TargetFramework>
    <RestorePackagesPath>{packages}</RestorePackagesPath>
  </PropertyGroup>
  <ItemGroup>
    <PackageReference Include="{SDK_PACKAGE}" Version="[{SDK_VERSION}]" />
  </ItemGroup>
</Project>
""")
    env = dict(os.environ, DOTNET_CLI_TELEMETRY_OPTOUT="1", DOTNET_NOLOGO="1",
               DOTNET_SKIP_FIRST_TIME_EXPERIENCE="1")
    r = subprocess.run(["dotnet", "restore", str(project / "fetch.csproj")], capture_output=True, text=True,
                       env=env, timeout=600)
    if r.returncode != 0 or not (include / "WebView2.h").exists():
        sys.stderr.write(r.stdout + r.stderr)
        sys.exit(f"webview2_api_check: FAILED: could not restore {SDK_PACKAGE} {SDK_VERSION} "
                 "(this check needs the network once, to fetch the published SDK into the build folder)")
    return include


def sdk_c_source(facts):
    """A C program printing the SDK's value of every fact but the parameter types."""
    out = [r"""// Generated by windows/webview2_api_check.py: the SDK's side of the check, from its C declarations.
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <stddef.h>
#include <stdio.h>
#include "WebView2.h"

static void PrintGuid(const char* kind, const char* name, const GUID* g) {
  printf("%s %s = %08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x\n", kind, name, (unsigned long)g->Data1, g->Data2,
         g->Data3, g->Data4[0], g->Data4[1], g->Data4[2], g->Data4[3], g->Data4[4], g->Data4[5], g->Data4[6],
         g->Data4[7]);
}

int main(void) {
"""]
    seen = set()
    for key in facts:
        kind, names = key[0], key[1:]
        if kind == "slot":
            iface, method = names
            out.append(f'  printf("slot {iface} {method} = %u\\n", '
                       f'(unsigned)(offsetof({iface}Vtbl, {method}) / sizeof(void*)));\n')
            if iface not in seen:
                seen.add(iface)
                out.append(f'  printf("slots {iface} = %u\\n", (unsigned)(sizeof({iface}Vtbl) / sizeof(void*)));\n')
        elif kind in ("iid", "kiid"):
            out.append(f'  PrintGuid("{kind}", "{names[0]}", &IID_{names[0]});\n')
        elif kind == "enum":
            out.append(f'  printf("enum {names[0]} = %ld\\n", (long){names[0]});\n')
        elif kind == "size":
            out.append(f'  printf("size {names[0]} = %u\\n", (unsigned)sizeof({names[0]}));\n')
        elif kind == "offset":
            out.append(f'  printf("offset {names[0]} {names[1]} = %u\\n", '
                       f'(unsigned)offsetof({names[0]}, {names[1]}));\n')
    out.append('  printf("end\\n");\n  return 0;\n}\n')
    return "".join(out)


def sdk_cpp_source(facts):
    """A C++ program printing the parameter types of the SDK's C++ declarations."""
    out = [r"""// Generated by windows/webview2_api_check.py: the SDK's parameter types, from its C++ declarations.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "WebView2.h"

namespace {
""" + PARAMS_HELPERS + r"""
}  // namespace

int main() {
"""]
    for key in facts:
        if key[0] == "params":
            out.append(f'  PrintParams("{key[1]}", "{key[2]}", &::{key[1]}::{key[2]});\n')
    out.append('  std::printf("end\\n");\n  return 0;\n}\n')
    return "".join(out)


def run_facts(runner, exe):
    """Runs a Windows program; returns its facts as {(kind, names...): value} in output order."""
    r = subprocess.run(runner + [str(exe)], capture_output=True, text=True, timeout=300)
    lines = [l.strip() for l in r.stdout.splitlines() if l.strip()]
    if r.returncode != 0 or not lines or lines[-1] != "end":
        sys.stderr.write(r.stdout[-2000:] + r.stderr[-2000:])
        sys.exit(f"webview2_api_check: FAILED: {exe.name} did not run to its end (exit {r.returncode})")
    facts = {}
    for line in lines[:-1]:
        key, _, value = line.partition(" =")
        # Our declarations live in a namespace of their own; the SDK's in the global one.
        facts[tuple(key.split())] = value.strip().replace("wisp::wv2::", "")
    return facts


def build_sdk_program(compiler, flags, source_text, name, include, shim, work):
    source = work / name
    exe = source.with_suffix(".exe")
    # The SDK is pinned, so the same list of names gives the same program: reuse it.
    if exe.exists() and source.exists() and source.read_text() == source_text:
        return exe
    exe.unlink(missing_ok=True)
    source.write_text(source_text)
    r = subprocess.run([compiler, *flags, "-w", "-static", "-DUNICODE", "-I", str(include), "-I", str(shim),
                        str(source), "-o", str(exe)], capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write(r.stderr[-6000:])
        sys.exit(f"webview2_api_check: FAILED: {name} does not build against the SDK: a name our headers "
                 "declare is not the SDK's (see the compiler's message above)")
    return exe


def check(args):
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    include = fetch_sdk(work)

    ours = run_facts(args.run, Path(args.layout_exe))

    # WebView2.h includes "EventToken.h"; the cross compiler's header is eventtoken.h.
    shim = work / "shim"
    shim.mkdir(exist_ok=True)
    (shim / "EventToken.h").write_text("#include <eventtoken.h>\n")
    c_exe = build_sdk_program(args.cc, ["-std=c11"], sdk_c_source(ours), "sdk_layout.c", include, shim, work)
    cpp_exe = build_sdk_program(args.cxx, ["-std=c++20"], sdk_cpp_source(ours), "sdk_params.cpp", include, shim, work)
    sdk = run_facts(args.run, c_exe)
    sdk.update(run_facts(args.run, cpp_exe))

    words = {"slot": "slot", "params": "parameters", "iid": "IID", "kiid": "kIid", "enum": "value",
             "size": "size", "offset": "offset"}
    problems = []
    last_slot = {}
    for key, value in ours.items():
        if key[0] == "slot":
            last_slot[key[1]] = max(last_slot.get(key[1], -1), int(value))
        published = sdk.get(key)
        if published != value:
            problems.append(f"{'.'.join(key[1:])}: {words[key[0]]} {value!r} in our header, {published!r} in the SDK")
    for iface, last in last_slot.items():
        published = int(sdk[("slots", iface)])
        if published != last + 1:
            problems.append(f"{iface}: our declaration ends at slot {last}, the SDK's method table has "
                            f"{published} entries (a method is missing or extra at its end)")
    counts = {k: sum(1 for key in ours if key[0] == k) for k in words}
    if problems:
        print("\n".join(problems))
        sys.exit(f"webview2_api_check: FAILED: {len(problems)} difference(s) from {SDK_PACKAGE} {SDK_VERSION}")
    print(f"webview2_api_check: {len(last_slot)} interfaces, {counts['slot']} methods (slots and parameter types), "
          f"{counts['iid']} IIDs, {counts['enum']} enumerators and {counts['offset']} struct fields agree with "
          f"{SDK_PACKAGE} {SDK_VERSION}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("layout-source")
    p.add_argument("out")
    p.add_argument("headers", nargs="+")
    p = sub.add_parser("check")
    p.add_argument("--layout-exe", required=True)
    p.add_argument("--cc", required=True)
    p.add_argument("--cxx", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--run", nargs=argparse.REMAINDER, required=True,
                   help="the command that runs a Windows program (Wine), followed by nothing else")
    args = parser.parse_args()
    if args.command == "layout-source":
        layout_source(args.out, args.headers)
    else:
        check(args)


if __name__ == "__main__":
    main()
