#!/usr/bin/env python3
"""Writes the vendors' table that the Windows release carries beside
lanwick-cli.exe: the IEEE registry's blocks of 24, 28 and 36 bits (Debian's
ieee-data) with the organization of each, in the registry's own CSV form
(RFC 4180) without the addresses, which the program does not show.

Usage: make_vendors.py IEEE_DATA_FOLDER OUT.csv
"""
import csv
import io
import os
import sys

FILES = ("oui.csv", "mam.csv", "oui36.csv")
REGISTRIES = {"MA-L", "MA-M", "MA-S"}


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_vendors.py IEEE_DATA_FOLDER OUT.csv")
    folder, out_path = sys.argv[1:]
    rows = []
    for name in FILES:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            sys.exit(f"make_vendors.py: {path} is missing (Debian package ieee-data)")
        with open(path, newline="", encoding="utf-8") as registry:
            for row in csv.reader(registry):
                if len(row) >= 3 and row[0] in REGISTRIES:
                    rows.append((row[0], row[1].upper(), row[2].strip()))
    rows.sort()
    text = io.StringIO()
    writer = csv.writer(text, lineterminator="\r\n")
    writer.writerow(("Registry", "Assignment", "Organization Name"))
    writer.writerows(rows)
    with open(out_path, "w", newline="", encoding="utf-8") as out:
        out.write(text.getvalue())


if __name__ == "__main__":
    main()
