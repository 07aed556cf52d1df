#!/usr/bin/env python3
"""Compares the output files of two runs of the same case field by field.

    scripts/compare-output-fields.py OLD_DIR NEW_DIR [--list]

Every file of OLD_DIR that NEW_DIR also has is compared line by line, the log's
"Generated on" line left out. For each file that differs it prints, per column (fields
split at blanks, numbered from 1), how many fields changed and the largest change with
its old and new text and line; with --list every changed field as well. The exit status is
0 when all files are the same, 1 otherwise.
"""
import os
import sys


def fields_changed(old_lines, new_lines):
    for number, (a, b) in enumerate(zip(old_lines, new_lines), 1):
        if a == b:
            continue
        fa, fb = a.split(), b.split()
        if len(fa) != len(fb):
            yield number, 0, a, b
            continue
        for column, (u, v) in enumerate(zip(fa, fb), 1):
            if u != v:
                yield number, column, u, v


def size_of_change(u, v):
    try:
        return abs(float(u.replace("D", "E")) - float(v.replace("D", "E")))
    except ValueError:
        return float("inf")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 2:
        sys.exit(__doc__)
    old_dir, new_dir = args
    listing = "--list" in sys.argv
    same = True
    for root, _, files in sorted(os.walk(old_dir)):
        for name in sorted(files):
            old_path = os.path.join(root, name)
            rel = os.path.relpath(old_path, old_dir)
            new_path = os.path.join(new_dir, rel)
            if not os.path.exists(new_path):
                continue
            with open(old_path, errors="replace") as f:
                old_lines = [l for l in f.read().split("\n") if "Generated on" not in l]
            with open(new_path, errors="replace") as f:
                new_lines = [l for l in f.read().split("\n") if "Generated on" not in l]
            if old_lines == new_lines:
                continue
            same = False
            if len(old_lines) != len(new_lines):
                print(f"{rel}: {len(old_lines)} lines before, {len(new_lines)} after")
            changes = list(fields_changed(old_lines, new_lines))
            per_column = {}
            for line, column, u, v in changes:
                entry = per_column.setdefault(column, [0, -1.0, None])
                entry[0] += 1
                d = size_of_change(u, v)
                if d > entry[1]:
                    entry[1], entry[2] = d, (line, u, v)
            print(f"{rel}: {len(changes)} fields on {len({c[0] for c in changes})} lines")
            for column, (count, _, (line, u, v)) in sorted(per_column.items()):
                where = f"field {column}" if column else "whole line"
                print(f"  {where}: {count} changed, largest {u} -> {v} (line {line})")
            if listing:
                for line, column, u, v in changes:
                    print(f"    line {line} field {column}: {u} -> {v}")
    if same:
        print("all files the same")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
