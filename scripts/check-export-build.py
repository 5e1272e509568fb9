#!/usr/bin/env python3
"""Builds the engine as an OpenBench worker does and runs its bench.

    scripts/check-export-build.py [--compilers g++,clang++] [--keep]

The committed files (git archive of HEAD, with the working tree's changes to
tracked files when there are any; a copy of the tree outside git) are
unpacked into an empty folder, and for each compiler

    make -j EXE=Kestrun-test CXX=<compiler>

runs there with a cmake on the PATH that fails when called, so the build
uses make and the compiler alone. Then two copies of ./Kestrun-test bench
run side by side with standard output and error together and standard input
left open, as a worker runs them; their output is read by the worker's rule
(bottom-up, "N nodes" and "N nps" after every character that is no letter,
digit or blank became a blank). The node counts must agree between the
copies and the compilers and equal the bench number of the search signature
(tests/data/search_signature.txt). Every header the sources read from
outside the tree must come with the compiler or the C library (on Debian,
asked of dpkg): a worker has nothing else installed. A plain make clean must then remove the
binary and the objects. A bench still running after 60 s (a worker's limit) fails.

Prints one line per compiler with the nodes, the speed and the time of the
two copies.
Exit status: 0 when every step passed, 1 when one failed, 2 when the check
cannot be run (no compiler, no make).
"""
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time

from lib import TOP, argument_parser

EXE = 'Kestrun-test'
WORKER_BENCH_SECONDS = 60
COPIES = 2
NPS = re.compile(r'(\d+\s+nps)|(nps\s+\d+)|(nodes second\s+\d+)', re.IGNORECASE)
NODES = re.compile(r'(\d+\s+nodes)|(nodes\s+\d+)|(nodes searched\s+\d+)', re.IGNORECASE)
POISONED = ('cmake', 'ctest', 'cpack')
# The packages of a machine with nothing but make, a compiler and the C library.
TOOLCHAIN_PACKAGES = re.compile(r'(libc6-dev|linux-libc-dev|libstdc\+\+-\d+-dev|libgcc-\d+-dev|libgcc-s1|'
                                r'gcc-\d+|g\+\+-\d+|cpp-\d+|clang-\d+|libclang-common-\d+-dev|'
                                r'libclang-rt-\d+-dev|libllvm\d+)(:[a-z0-9-]+)?')


class Failed(Exception):
    pass


def export_tree(into):
    """The tracked files as they stand, into the folder."""
    if os.path.isdir(os.path.join(TOP, '.git')) or os.path.isfile(os.path.join(TOP, '.git')):
        # git stash create makes a commit of the working tree's changes without touching anything
        stash = subprocess.run(['git', '-C', TOP, 'stash', 'create'], stdout=subprocess.PIPE, text=True,
                               check=True).stdout.strip()
        archive = subprocess.run(['git', '-C', TOP, 'archive', '--format=tar', stash or 'HEAD'],
                                 stdout=subprocess.PIPE, check=True).stdout
        tar_path = os.path.join(into, '..', 'export.tar')
        with open(tar_path, 'wb') as f:
            f.write(archive)
        with tarfile.open(tar_path) as t:
            t.extractall(into)
        os.remove(tar_path)
        return 'git archive of ' + ('HEAD with the working tree\'s changes' if stash else 'HEAD')
    shutil.copytree(TOP, into, dirs_exist_ok=True,
                    ignore=shutil.ignore_patterns('build', 'run', 'run-*', EXE))
    return 'a copy of the tree'


def poisoned_path(folder):
    """A PATH on which cmake, ctest and cpack fail, saying they were called."""
    os.makedirs(folder)
    for name in POISONED:
        path = os.path.join(folder, name)
        with open(path, 'w') as f:
            f.write(f'#!/bin/sh\necho "{name} called by the Makefile build" >&2\nexit 127\n')
        os.chmod(path, 0o755)
    return folder + os.pathsep + os.environ.get('PATH', '')


def read_as_openbench(output):
    """(nodes, nps) as a worker reads them, None for one not found."""
    nodes = nps = None
    for line in reversed(output.strip().split('\n')):
        line = re.sub(r'[^a-zA-Z0-9 ]+', ' ', line)
        m = NPS.search(line)
        if m and nps is None:
            nps = int(re.search(r'\d+', m.group()).group())
        m = NODES.search(line)
        if m and nodes is None:
            nodes = int(re.search(r'\d+', m.group()).group())
    return nodes, nps


def signature_number(tree):
    total = 0
    with open(os.path.join(tree, 'tests', 'data', 'search_signature.txt'), encoding='utf-8') as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and not line.startswith('#'):
                total += int(fields[2])
    return total


def run_benches(tree, env):
    """COPIES benches side by side, input open and unwritten: [(nodes, nps)], seconds."""
    started = time.monotonic()
    runs = []
    for _ in range(COPIES):
        runs.append(subprocess.Popen([f'./{EXE}', 'bench'], cwd=tree, env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT))
    results = []
    try:
        for p in runs:
            left = WORKER_BENCH_SECONDS - (time.monotonic() - started)
            out, _ = p.communicate(timeout=max(left, 1))
            if p.returncode != 0:
                raise Failed(f'bench exited with status {p.returncode}: {out[-300:]!r}')
            try:
                text = out.decode('ascii')   # as the worker decodes it
            except UnicodeDecodeError as e:
                raise Failed(f'bench output is not ASCII: {e}') from e
            results.append(read_as_openbench(text))
    except subprocess.TimeoutExpired as e:
        raise Failed(f'bench still running after {WORKER_BENCH_SECONDS} s (stdin left open)') from e
    finally:
        for p in runs:
            if p.poll() is None:
                p.kill()
                p.wait()
            if p.stdin:
                p.stdin.close()
    return results, time.monotonic() - started


def outside_headers(tree, compiler, env):
    """The headers the sources read from outside the tree, by the compiler's own account."""
    sources = subprocess.run(['git', 'ls-files', '*.cpp'], cwd=TOP, stdout=subprocess.PIPE, text=True,
                             check=True).stdout.split()
    sources = [s for s in sources if not s.startswith(('tests/', 'tools/', 'egbblib/'))]
    deps = subprocess.run([compiler, '-std=c++17', f'-I{tree}', '-M'] + [os.path.join(tree, s) for s in sources],
                          cwd=tree, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          check=False)
    if deps.returncode != 0:
        raise Failed(f'{compiler} -M failed:\n{deps.stdout[-2000:]}')
    inside = os.path.realpath(tree) + os.sep
    names = {os.path.realpath(n) for n in deps.stdout.replace('\\\n', ' ').split() if not n.endswith(':')}
    return sorted(n for n in names if not n.startswith(inside))


def check_headers(tree, compiler, env):
    """Every outside header belongs to the compiler or the C library."""
    if shutil.which('dpkg') is None:
        return
    headers = outside_headers(tree, compiler, env)
    owners = subprocess.run(['dpkg', '-S'] + headers, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, check=False).stdout
    owned = {}
    for line in owners.splitlines():
        packages, _, path = line.partition(': ')
        owned.setdefault(os.path.realpath(path), set()).update(p.strip() for p in packages.split(','))
    foreign = [f'{h} ({", ".join(sorted(owned[h]))})' for h in headers
               if h in owned and not all(TOOLCHAIN_PACKAGES.fullmatch(p) for p in owned[h])]
    if foreign:
        raise Failed('the build reads headers a worker does not have: ' + '; '.join(foreign))


def check_compiler(tree, compiler, env, expected):
    build = subprocess.run(['make', f'-j{os.cpu_count() or 1}', f'EXE={EXE}', f'CXX={compiler}'], cwd=tree, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
    if build.returncode != 0:
        raise Failed(f'make failed:\n{build.stdout[-2000:]}')
    if any(f'{name} called' in build.stdout for name in POISONED):
        raise Failed('the build called cmake')
    if not os.access(os.path.join(tree, EXE), os.X_OK):
        raise Failed(f'no ./{EXE} after make')
    check_headers(tree, compiler, env)
    results, seconds = run_benches(tree, env)
    for nodes, nps in results:
        if nodes is None or nps is None:
            raise Failed(f'the worker\'s rule finds no {"nodes" if nodes is None else "nps"} in the output')
    counts = {nodes for nodes, _ in results}
    if len(counts) != 1:
        raise Failed(f'the copies disagree: {sorted(counts)} nodes')
    nodes = counts.pop()
    if nodes != expected:
        raise Failed(f'bench {nodes} nodes, the search signature says {expected}')
    # a plain make clean: it removes every binary built, whatever EXE named it
    clean = subprocess.run(['make', 'clean'], cwd=tree, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
    if clean.returncode != 0 or os.path.exists(os.path.join(tree, EXE)) or \
            os.path.exists(os.path.join(tree, 'build', 'make')):
        raise Failed('make clean left the binary or the objects')
    speeds = ', '.join(f'{nps} nps' for _, nps in results)
    return f'{nodes} nodes, {speeds}; {COPIES} copies side by side in {seconds:.1f} s'


def main():
    p = argument_parser(__doc__)
    p.add_argument('--compilers', default='g++,clang++')
    p.add_argument('--keep', action='store_true', help='keep the export folder')
    args = p.parse_args()
    compilers = [c for c in args.compilers.split(',') if c]
    missing = [c for c in compilers + ['make'] if shutil.which(c) is None]
    if missing:
        print(f'check-export-build.py: not installed: {" ".join(missing)}', file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix='kestrun-export-')
    failures = 0
    try:
        tree = os.path.join(work, 'tree')
        os.makedirs(tree)
        how = export_tree(tree)
        env = dict(os.environ, PATH=poisoned_path(os.path.join(work, 'no-cmake')))
        expected = signature_number(tree)
        print(f'the engine from {how}, built with make alone; the signature\'s bench number {expected}')
        for compiler in compilers:
            try:
                print(f'{compiler}: {check_compiler(tree, compiler, env, expected)}', flush=True)
            except Failed as e:
                print(f'FAILED {compiler}: {e}', flush=True)
                failures += 1
    finally:
        if args.keep:
            print(f'export kept in {work}')
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
