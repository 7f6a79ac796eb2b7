# SPDX-License-Identifier: MIT
"""Checks a Debian copyright file: machine-readable (parsed strictly by python3-debian), one
paragraph for every file, with the copyright and the terms of the project's LICENSE.

Usage: check_copyright.py COPYRIGHT LICENSE
"""
import re
import sys

from debian.copyright import Copyright


def main(copyright_path, license_path):
    with open(copyright_path, encoding="utf-8") as file:
        parsed = Copyright(file, strict=True)
    with open(license_path, encoding="utf-8") as file:
        licence = file.read()

    holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.MULTILINE).group(1)
    terms = licence[licence.index("Permission ") :].strip()

    paragraph = parsed.find_files_paragraph("burning-ship.cpp")
    problems = []
    if parsed.header.upstream_name != "burning-ship":
        problems.append(f"Upstream-Name is {parsed.header.upstream_name}")
    if paragraph is None or paragraph.files != ("*",):
        problems.append("no paragraph for every file (Files: *)")
    else:
        if paragraph.copyright != holder:
            problems.append(f"Copyright is {paragraph.copyright!r}, not {holder!r}")
        if paragraph.license.synopsis != "Expat":
            problems.append(f"License is {paragraph.license.synopsis}, not Expat")
        if paragraph.license.text.strip() != terms:
            problems.append("the licence's terms are not those of LICENSE")
    for problem in problems:
        print(f"{copyright_path}: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
