#!/usr/bin/env python3
"""The translators' files of GNU gettext under po/ (po/README.md says how they are used).

  tools/translations.py template   writes po/greengrocer.pot, the template, from the texts marked
                                   in the code, the web page, the menu entry and the metadata
  tools/translations.py update     the template, then every po/LL.po merged with it (new texts
                                   come in untranslated, changed ones fuzzy, for a translator)
  tools/translations.py check      fails unless the template is the one the code makes now and
                                   every language is complete: each text translated, nothing fuzzy,
                                   nothing the template lacks, and msgfmt --check passes

The texts are marked where they are written: Tr("...") and N_("...") in C++, t("...") in the web
page's script; each with a comment "TRANSLATORS: ..." just before it, saying where it shows and how
much room it has. The template keeps each text's files but no line numbers, so that it changes only
when a text does.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PO = os.path.join(ROOT, "po")
TEMPLATE = os.path.join(PO, "greengrocer.pot")
# The folders of the game's code; the tests' texts are no player's.
CODE = ["engine", "state", "audio", "board", "customers", "ui", "content", "render", "platform", "apps"]
PAGE = "apps/web/index.html"
DESKTOP = "packaging/greengrocer.desktop.in"
METAINFO = "packaging/greengrocer.metainfo.xml.in"


def maintainer():
    """Where the translators write about a text: the address of the release's maintainer, as the
    top entry of the package's changelog has it."""
    with open(os.path.join(ROOT, "packaging", "changelog"), encoding="utf-8") as f:
        for line in f:
            found = re.match(r"^ -- .*<([^>]+)>", line)
            if found:
                return found.group(1)
    return ""


COMMON = ["--from-code=UTF-8", "--add-comments=TRANSLATORS:", "--add-location=file", "--sort-by-file",
          "--package-name=greengrocer", "--msgid-bugs-address=" + maintainer(), "--no-wrap", "--force-po"]


def run(command, **kwargs):
    return subprocess.run(command, check=True, cwd=ROOT, text=True, **kwargs)


def languages():
    codes = []
    with open(os.path.join(PO, "LINGUAS"), encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                codes.extend(line.split())
    return codes


def code_files():
    found = []
    for folder in CODE:
        for base, _, names in os.walk(os.path.join(ROOT, folder)):
            found += [os.path.relpath(os.path.join(base, n), ROOT) for n in names if n.endswith((".cpp", ".h"))]
    return sorted(found)


def page_script(into):
    """The page's scripts alone, each line where it stands and the rest blank, for xgettext's
    JavaScript reader (it has none for HTML); written under the same name in `into`."""
    with open(os.path.join(ROOT, PAGE), encoding="utf-8") as f:
        lines = f.read().split("\n")
    kept, inside = [], False
    for line in lines:
        if "</script>" in line:
            inside = False
        kept.append(line if inside else "")
        if re.search(r"<script>\s*$", line):
            inside = True
    path = os.path.join(into, PAGE)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(kept))


def packaging_files(into):
    """The menu entry and the metadata with the search words in, as packaging/CMakeLists.txt writes
    them from its list GG_KEYWORDS (the entry's as one line, the metadata's one a word), under the
    same names in `into`."""
    with open(os.path.join(ROOT, "packaging", "CMakeLists.txt"), encoding="utf-8") as f:
        words = re.search(r"^set\(GG_KEYWORDS ([^)]*)\)", f.read(), re.M).group(1).split()
    comment = "<!-- TRANSLATORS: a word a player may search the software centres for -->"
    filled = {
        DESKTOP: ("@GG_ENTRY_KEYWORDS@", "".join(w + ";" for w in words)),
        METAINFO: ("@GG_METAINFO_KEYWORDS@", "".join(f"\n    {comment}\n    <keyword>{w}</keyword>" for w in words)),
    }
    for name, (placeholder, value) in filled.items():
        with open(os.path.join(ROOT, name), encoding="utf-8") as f:
            text = f.read()
        path = os.path.join(into, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(placeholder, value))


def make_template(output):
    with tempfile.TemporaryDirectory() as scratch:
        part = os.path.join(scratch, "part.pot")
        run(["xgettext", *COMMON, "--language=C++", "--keyword=Tr", "--keyword=N_", "--output", output, *code_files()])
        page_script(scratch)
        packaging_files(scratch)
        inside = lambda command: subprocess.run(command, check=True, cwd=scratch, text=True)
        inside(["xgettext", *COMMON, "--language=JavaScript", "--keyword=t", "--output", part, PAGE])
        inside(["xgettext", *COMMON, "--join-existing", "--output", part, "--language=Desktop", "--keyword",
                "--keyword=Name", "--keyword=Comment", "--keyword=Keywords", DESKTOP])
        inside(["xgettext", *COMMON, "--join-existing", "--output", part, METAINFO])
        run(["msgcat", "--use-first", "--no-wrap", "--add-location=file", "--sort-by-file", "--output-file", output,
             output, part])
    with open(output, encoding="utf-8") as f:
        text = f.read()
    # The template's own head in place of xgettext's blanks.
    text = text[text.index('msgid ""'):]
    with open(output, "w", encoding="utf-8") as f:
        f.write("# greengrocer's texts for its translators, made from the code by tools/translations.py.\n"
                "# This file is distributed under the same licence as greengrocer (MIT).\n#\n#, fuzzy\n" + text)


def without_date(text):
    return re.sub(r'"POT-Creation-Date: [^"]*"\n', "", text)


def check():
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, "greengrocer.pot")
        make_template(fresh)
        with open(fresh, encoding="utf-8") as f, open(TEMPLATE, encoding="utf-8") as g:
            if without_date(f.read()) != without_date(g.read()):
                problems.append("po/greengrocer.pot is not the template the code makes now: "
                                "run tools/translations.py update and translate what it brings")
        for code in languages():
            po = os.path.join("po", code + ".po")
            steps = [
                # Each text of the template translated in the language.
                ["msgcmp", po, fresh],
                # Nothing the template does not have.
                ["msgcmp", "--use-untranslated", fresh, po],
                # Its header and every text's directives sound; nothing fuzzy or untranslated.
                ["msgfmt", "--check", "--statistics", "--output-file=/dev/null", po],
            ]
            for step in steps:
                done = subprocess.run(step, cwd=ROOT, text=True, capture_output=True)
                said = (done.stdout + done.stderr).strip()
                if done.returncode != 0:
                    problems.append(f"{po}: {' '.join(step[:2])}: {said}")
                elif step[0] == "msgfmt":
                    print(f"{po}: {said}")
                    if re.search(r"fuzzy|untranslated", said):
                        problems.append(f"{po} is not complete: {said}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["template", "update", "check"])
    args = parser.parse_args()
    if args.command == "check":
        return check()
    make_template(TEMPLATE)
    if args.command == "update":
        for code in languages():
            run(["msgmerge", "--quiet", "--update", "--backup=none", "--no-wrap", "--add-location=file",
                 "--sort-by-file", os.path.join("po", code + ".po"), TEMPLATE])
    return 0


if __name__ == "__main__":
    sys.exit(main())
