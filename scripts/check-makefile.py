#!/usr/bin/env python3
"""Checks that the Makefile builds the engine as CMake does.

    scripts/check-makefile.py BUILD_DIR

BUILD_DIR is a CMake build of the engine (its compile_commands.json). The
script asks make what it would run (make -n, with CMake's compiler) and
compares:

  - the sources: make must compile exactly the files CMake compiles into the
    engine (the core library and frontend/main.cpp);
  - the flags, when BUILD_DIR is a plain release build (no sanitizer,
    profile or board checks): for each source the optimisation, defines,
    code-generation (-f, -m) and language flags, and those of the link.
    Warning flags are not compared.

Exit status: 0 when both agree, 1 when they differ (each difference is
printed), 2 when the comparison cannot be made.
"""
import json
import os
import re
import shlex
import subprocess
import sys

from lib import TOP, argument_parser

ENGINE_TARGETS = ('CMakeFiles/kestrun_core.dir/', 'CMakeFiles/kestrun.dir/')
# flags that take the next word as their value
WITH_VALUE = {'-o', '-MT', '-MF', '-MQ', '-include', '-isystem', '-I'}


class CannotCompare(Exception):
    pass


def code_flags(words):
    """The flags that decide the code: -O, -D, -U, -f, -m, -std, -g; the
    source, the output and include, dependency and warning flags left out."""
    flags = []
    skip = False
    for w in words:
        if skip:
            skip = False
            continue
        if w in WITH_VALUE:
            skip = True
            continue
        if re.match(r'^-(O|D|U|f|m|std=|g)', w):
            flags.append(w)
    return sorted(flags)


def cache_values(build_dir):
    values = {}
    try:
        with open(os.path.join(build_dir, 'CMakeCache.txt'), encoding='utf-8') as f:
            for line in f:
                m = re.match(r'^([A-Za-z_0-9]+):[A-Z]+=(.*)$', line.strip())
                if m:
                    values[m.group(1)] = m.group(2)
    except OSError as e:
        raise CannotCompare(f'no CMake build in {build_dir}: {e}') from e
    return values


def cmake_commands(build_dir):
    """source (from the top) -> code flags, for the engine's objects; and the link's flags."""
    try:
        with open(os.path.join(build_dir, 'compile_commands.json'), encoding='utf-8') as f:
            entries = json.load(f)
    except (OSError, ValueError) as e:
        raise CannotCompare(f'no compile_commands.json in {build_dir}: {e}') from e
    sources = {}
    for e in entries:
        words = e['arguments'] if 'arguments' in e else shlex.split(e['command'])
        output = words[words.index('-o') + 1] if '-o' in words else ''
        if not any(t in output for t in ENGINE_TARGETS):
            continue
        sources[os.path.relpath(e['file'], TOP)] = code_flags(words)
    try:
        with open(os.path.join(build_dir, 'CMakeFiles', 'kestrun.dir', 'link.txt'), encoding='utf-8') as f:
            link = code_flags(shlex.split(f.read()))
    except OSError as e:
        raise CannotCompare(f'no link command for kestrun in {build_dir}: {e}') from e
    return sources, link


def make_commands(compiler):
    """The same from the Makefile's dry run."""
    run = subprocess.run(['make', '-n', '-B', '-C', TOP, f'CXX={compiler}', 'EXE=kestrun-dry-run'],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    if run.returncode != 0:
        raise CannotCompare(f'make -n failed: {run.stderr.strip()}')
    sources = {}
    link = None
    for line in run.stdout.splitlines():
        words = shlex.split(line)
        if not words or words[0] != compiler:
            continue
        if '-c' in words:
            source = next(w for w in words if w.endswith('.cpp'))
            sources[os.path.relpath(source, TOP)] = code_flags(words)
        elif '-o' in words:
            link = code_flags(words)
    if link is None:
        raise CannotCompare('make -n shows no link of the engine')
    return sources, link


def main():
    p = argument_parser(__doc__)
    p.add_argument('build_dir', metavar='BUILD_DIR')
    build_dir = p.parse_args().build_dir
    try:
        cache = cache_values(build_dir)
        compiler = cache.get('CMAKE_CXX_COMPILER', '')
        if not compiler:
            raise CannotCompare('CMake names no C++ compiler')
        cmake_sources, cmake_link = cmake_commands(build_dir)
        make_sources, make_link = make_commands(compiler)
    except CannotCompare as e:
        print(f'check-makefile.py: {e}', file=sys.stderr)
        return 2
    differences = []
    for source in sorted(set(cmake_sources) - set(make_sources)):
        differences.append(f'CMake compiles {source}, the Makefile does not')
    for source in sorted(set(make_sources) - set(cmake_sources)):
        differences.append(f'the Makefile compiles {source}, CMake does not')
    # CMakeLists.txt builds Release when no build type is given
    plain_release = ((cache.get('CMAKE_BUILD_TYPE') or 'Release') == 'Release' and
                     all(cache.get(o, 'OFF').upper() in ('OFF', '0', 'FALSE', 'NO', '')
                         for o in ('KESTRUN_SANITIZE', 'KESTRUN_TSAN', 'KESTRUN_CHECKS', 'KESTRUN_FUZZ')) and
                     cache.get('KESTRUN_PGO', '') == '' and
                     cache.get('KESTRUN_LTO', 'ON').upper() in ('ON', '1', 'TRUE', 'YES'))
    if plain_release:
        for source in sorted(set(cmake_sources) & set(make_sources)):
            if cmake_sources[source] != make_sources[source]:
                differences.append(f'{source}: CMake {" ".join(cmake_sources[source])}; '
                                   f'the Makefile {" ".join(make_sources[source])}')
        if cmake_link != make_link:
            differences.append(f'the link: CMake {" ".join(cmake_link)}; the Makefile {" ".join(make_link)}')
    for d in differences:
        print(d)
    what = 'sources and flags' if plain_release else 'sources (flags only in a plain release build)'
    print(f'{len(cmake_sources)} engine sources compared with {compiler}, {what}: '
          f'{len(differences)} difference{"" if len(differences) == 1 else "s"}')
    return 1 if differences else 0


if __name__ == '__main__':
    sys.exit(main())
