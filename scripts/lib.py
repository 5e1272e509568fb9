"""What the Python scripts share; each imports it from the folder it lies in
(`from lib import TOP`): the tree they belong to, the engine and its run
directory as the shell scripts choose them, and an argument parser that
shows the script's docstring as its help."""

import argparse
import os
import subprocess

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIB_SH = os.path.join(TOP, 'scripts', 'lib.sh')


def engine_and_rundir(engine, rundir, me):
    """The Kestrun binary and its working directory by the rule of lib.sh
    (engine_path and rundir_path: the binary given or build/release/kestrun,
    built first; the folder given or the build's own, laid out), as absolute
    paths. None when they cannot be had: lib.sh has said why on standard
    error, its lines beginning with me."""
    run = subprocess.run(['bash', '-c', 'source "$1" && engine=$(engine_path "$2") && echo "$engine" && '
                          'rundir_path "$engine" "$3"', me, LIB_SH, engine or '', rundir or ''],
                         stdout=subprocess.PIPE, text=True, check=False)
    lines = run.stdout.splitlines()
    if run.returncode != 0 or len(lines) != 2:
        return None
    return lines[0], lines[1]


def argument_parser(doc):
    """An argument parser whose help is the docstring doc: its first paragraph
    before the options, the rest after them."""
    paragraphs = doc.split('\n\n')
    return argparse.ArgumentParser(description=paragraphs[0], epilog='\n\n'.join(paragraphs[1:]),
                                   formatter_class=argparse.RawDescriptionHelpFormatter)
