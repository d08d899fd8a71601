#!/usr/bin/env python3
"""The desktop game as it installs, from a build folder that is already built (the release one):

  - `cmake --install` into a temporary prefix lays out exactly the expected tree;
  - the menu entry, the metadata and the icons agree on one application id (the entry's
    StartupWMClass, which the window's class equals, too) and on the keywords, and the entry and
    the metadata pass desktop-file-validate and appstreamcli;
  - the installed program prints its name and version without touching a home or a folder, names
    in its --help every option and key that the manual page names, and plays a short headless game
    on a temporary store;
  - `cpack -G DEB` makes the package, whose control file and contents are read back (either build
    of GLFW will do), and lintian finds no error in it and nothing of its hardening checks (its
    full report is printed).

Nothing is installed into the machine: everything happens in one temporary folder, removed at the
end. A tool that is missing fails its checks; nothing is skipped.

  python3 tests/install/check-install.py BUILD_FOLDER
"""

import gzip
import json
import os
import re
import shutil
import sqlite3
import stat
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ICON_SIZES = [48, 64, 128, 256, 512]
# The languages besides English, as po/LINGUAS names them.
LANGUAGES = [code for line in open(os.path.join(os.path.dirname(__file__), "..", "..", "po", "LINGUAS"), encoding="utf-8")
             if not line.startswith("#") for code in line.split()]
# The libraries the program links, each of which the package must depend on, as dpkg-shlibdeps
# finds them; and GLFW, named by hand: Debian's build for X11 or its build for Wayland.
LINKED_PACKAGES = ["libc6", "libstdc++6", "libopenal1", "libsqlite3-0", "libgles2"]
GLFW_DEPENDS = "libglfw3 (>= 3.3) | libglfw3-wayland (>= 3.3)"
# What lintian says of a program built without Debian's hardening flags.
HARDENING_TAGS = ["hardening-no-bindnow", "hardening-no-fortify-functions", "hardening-no-relro",
                  "hardening-no-pie"]
TOOLS = {
    "cmake": "cmake",
    "cpack": "cmake",
    "desktop-file-validate": "desktop-file-utils",
    "appstreamcli": "appstream",
    "lintian": "lintian",
    "dpkg-deb": "dpkg",
    "dpkg-shlibdeps": "dpkg-dev",
}

passed = 0
failed = 0


def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print(f"ok - {name}")
    else:
        failed += 1
        print(f"FAILED - {name}")
        if detail:
            print("  " + str(detail).rstrip().replace("\n", "\n  "))
    return ok


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    match = re.search(r"project\(greengrocer VERSION ([0-9.]+)", text)
    return match.group(1)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    fields = {}
    for line in path.read_text().splitlines():
        if "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            fields[key] = value
    return fields


def files_under(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file() or p.is_symlink())


def expected_tree(app_id):
    files = [
        "games/greengrocer",
        f"share/applications/{app_id}.desktop",
        f"share/metainfo/{app_id}.metainfo.xml",
        "share/man/man6/greengrocer.6.gz",
        "share/doc/greengrocer/copyright",
        "share/doc/greengrocer/changelog.gz",
    ]
    files += [f"share/icons/hicolor/{n}x{n}/apps/{app_id}.png" for n in ICON_SIZES]
    return sorted(files)


def check_metadata_and_entry(prefix, version, where):
    """The entry, the metadata and the icons under `prefix`; returns the application id."""
    metainfo = list((prefix / "share/metainfo").glob("*.metainfo.xml"))
    if not check(f"{where}: one metadata file", len(metainfo) == 1, metainfo):
        return None
    component = ElementTree.parse(metainfo[0]).getroot()
    app_id = component.findtext("id")
    check(f"{where}: the metadata's file is named after its id", metainfo[0].name == f"{app_id}.metainfo.xml",
          metainfo[0].name)
    check(f"{where}: the id is reverse-DNS", bool(re.fullmatch(r"[a-z][a-z0-9]*(\.[A-Za-z][A-Za-z0-9_]*){2,}", app_id or "")),
          app_id)
    launchable = component.find("launchable")
    check(f"{where}: the metadata launches the menu entry",
          launchable is not None and launchable.get("type") == "desktop-id" and launchable.text == f"{app_id}.desktop")
    check(f"{where}: metadata licences", component.findtext("metadata_license") == "CC0-1.0"
          and component.findtext("project_license") == "MIT")
    check(f"{where}: metadata name, summary and a paragraph",
          component.findtext("name") == "Greengrocer" and bool(component.findtext("summary"))
          and len((component.findtext("description/p") or "").split()) > 20)
    rating = component.find("content_rating")
    check(f"{where}: metadata content rating", rating is not None and rating.get("type") == "oars-1.1")
    releases = component.findall("releases/release")
    check(f"{where}: the metadata's release is the project's version",
          len(releases) == 1 and releases[0].get("version") == version
          and re.fullmatch(r"\d{4}-\d\d-\d\d", releases[0].get("date") or ""),
          [r.attrib for r in releases])
    check(f"{where}: no screenshot in the metadata", component.find("screenshots") is None)
    result = run(["appstreamcli", "validate", "--no-net", "--strict", str(metainfo[0])])
    check(f"{where}: appstreamcli validate --no-net --strict accepts the metadata", result.returncode == 0,
          result.stdout + result.stderr)

    entry_path = prefix / "share/applications" / f"{app_id}.desktop"
    if not check(f"{where}: the menu entry is named after the id", entry_path.is_file()):
        return app_id
    result = run(["desktop-file-validate", str(entry_path)])
    check(f"{where}: desktop-file-validate accepts the menu entry, without a word",
          result.returncode == 0 and not (result.stdout + result.stderr).strip(), result.stdout + result.stderr)
    entry = desktop_entry(entry_path)
    check(f"{where}: the entry is an application in the games", entry.get("Type") == "Application"
          and "Game" in entry.get("Categories", "").split(";"), entry)
    check(f"{where}: the entry's name, comment and icon", entry.get("Name") == "Greengrocer"
          and bool(entry.get("Comment")) and entry.get("Icon") == app_id, entry)
    check(f"{where}: the entry's StartupWMClass is the id, which the window's class is",
          entry.get("StartupWMClass") == app_id, entry.get("StartupWMClass"))
    entry_keywords = [k for k in entry.get("Keywords", "").split(";") if k]
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    metainfo_keywords = [k.text for k in component.findall("keywords/keyword") if k.get(lang) is None]
    check(f"{where}: the metadata has the entry's keywords", entry_keywords and metainfo_keywords == entry_keywords,
          f"entry {entry_keywords}, metadata {metainfo_keywords}")
    # Every language of the translators' files, in the entry and in the metadata, as msgfmt writes them.
    for code in LANGUAGES:
        tag = code.replace("_", "-")
        check(f"{where}: the entry's name, comment and keywords in {code}",
              all(entry.get(f"{key}[{code}]") for key in ("Name", "Comment", "Keywords"))
              and len([k for k in entry[f"Keywords[{code}]"].split(";") if k]) == len(entry_keywords), entry)
        translated = {element.tag for element in component.iter() if element.get(lang) in (code, tag)}
        check(f"{where}: the metadata's name, summary, description and keywords in {code}",
              {"name", "summary", "p", "keyword", "developer_name"} <= translated, translated)
    for n in ICON_SIZES:
        icon = prefix / f"share/icons/hicolor/{n}x{n}/apps/{app_id}.png"
        check(f"{where}: the {n} pixel icon is a PNG of its size", icon.is_file() and png_size(icon) == (n, n),
              png_size(icon) if icon.is_file() else "missing")
    return app_id


def check_copyright(text, where):
    game = (ROOT / "LICENSE").read_text()
    font = (ROOT / "LICENSE-DejaVu").read_text()
    check(f"{where}: the copyright file is in Debian's machine-readable form",
          text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))

    def unfolded(licence_name):
        # The stanza's text as a paragraph of words, however it is laid out.
        match = re.search(rf"^License: {licence_name}\n((?: .*\n?)+)", text, re.M)
        return " ".join(match.group(1).replace("\n .\n", "\n").split()) if match else ""

    def words(s):
        return " ".join(s.split())

    check(f"{where}: the copyright file holds the game's MIT licence",
          "Permission is hereby granted" in unfolded("Expat")
          and words(game[game.index("Permission is hereby granted"):]) == unfolded("Expat"))
    check(f"{where}: the copyright file holds the font's Bitstream Vera licence",
          "Bitstream" in text and words(font[font.index("Permission is hereby granted"):]) == unfolded("bitstream-vera"))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    build = Path(sys.argv[1]).resolve()
    version = project_version()

    for tool, package in TOOLS.items():
        check(f"{tool} is there", shutil.which(tool) is not None, f"{tool} is missing: install the Debian package {package}")
    if failed:
        return 1

    work = Path(tempfile.mkdtemp(prefix="greengrocer-install-"))
    try:
        # ---- cmake --install ---------------------------------------------------------------
        prefix = work / "prefix"
        result = run(["cmake", "--install", str(build), "--prefix", str(prefix)])
        if not check("cmake --install into a temporary prefix", result.returncode == 0, result.stdout + result.stderr):
            return 1
        app_id = check_metadata_and_entry(prefix, version, "install")
        if app_id is None:
            return 1
        check("install: exactly the game's files", files_under(prefix) == expected_tree(app_id),
              "\n".join(sorted(set(files_under(prefix)) ^ set(expected_tree(app_id)))))
        program = prefix / "games/greengrocer"
        check("install: the program is executable", program.stat().st_mode & stat.S_IXOTH != 0)
        check("install: the menu entry starts the installed program",
              desktop_entry(prefix / f"share/applications/{app_id}.desktop").get("Exec") == str(program))
        check_copyright((prefix / "share/doc/greengrocer/copyright").read_text(), "install")
        changelog = gzip.decompress((prefix / "share/doc/greengrocer/changelog.gz").read_bytes()).decode()
        check("install: the changelog's latest entry is the project's version",
              changelog.startswith(f"greengrocer ({version}) "), changelog.splitlines()[0])
        manual = gzip.decompress((prefix / "share/man/man6/greengrocer.6.gz").read_bytes()).decode()
        check("install: the manual page names the version", f'"greengrocer {version}"' in manual.splitlines()[0])
        manual_text = manual.replace("\\-", "-")

        # ---- the installed program ---------------------------------------------------------
        home = work / "home"
        home.mkdir()
        cwd = work / "cwd"
        cwd.mkdir()
        home.chmod(0o555)
        cwd.chmod(0o555)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME")}
        env["HOME"] = str(home)
        result = run([str(program), "--version"], env=env, cwd=cwd)
        check("installed: --version prints the name and version and exits 0",
              result.returncode == 0 and result.stdout == f"greengrocer {version}\n" and not result.stderr,
              f"status {result.returncode}\n{result.stdout}{result.stderr}")
        check("installed: --version touches neither the home nor the folder it runs in",
              not any(home.iterdir()) and not any(cwd.iterdir()), files_under(home) + files_under(cwd))
        result = run([str(program), "--help"], env=env, cwd=cwd)
        help_text = result.stdout
        flags = sorted(set(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", help_text)))
        keys_section = help_text.split("in the window:", 1)[1] if "in the window:" in help_text else ""
        keys = [key for line in keys_section.splitlines() if line.strip()
                for key in re.split(r"\s{2,}", line.strip())[0].split(", ")]
        check("installed: --help prints the options and the keys and exits 0",
              result.returncode == 0 and len(flags) >= 10 and len(keys) >= 5, f"{result.returncode}\n{help_text}")
        missing = [f for f in flags if not re.search(rf"(?<![\w-]){re.escape(f)}(?![\w-])", manual_text)]
        keys_part = manual_text.split(".SH KEYS", 1)[1].split(".SH", 1)[0] if ".SH KEYS" in manual_text else ""
        missing += [k for k in keys if k not in keys_part]
        check("installed: the manual page names every option and key --help names", flags and keys and not missing,
              missing)
        home.chmod(0o755)
        cwd.chmod(0o755)

        store = work / "save" / "store.sqlite"
        result = run([str(program), "--headless", "--bot", "--minutes", "2", "--store", str(store)], env=env, cwd=cwd,
                     timeout=300)
        last = result.stdout.strip().splitlines()[-1] if result.stdout.strip() else ""
        try:
            state = json.loads(last)
        except ValueError:
            state = {}
        check("installed: a short headless game plays to its end",
              result.returncode == 0 and isinstance(state.get("money"), (int, float)) and state.get("level", 0) >= 1,
              f"status {result.returncode}\n{last[:300]}\n{result.stderr[-2000:]}")
        saved = {}
        if store.is_file():
            with sqlite3.connect(store) as db:
                saved = dict(db.execute("SELECT key, value FROM prefs").fetchall())
        check("installed: the game saved on its store", len(saved) > 0 and any("money" in k.lower() for k in saved),
              saved)

        # ---- the Debian package ------------------------------------------------------------
        packages = work / "packages"
        result = run(["cpack", "-G", "DEB", "--config", str(build / "CPackConfig.cmake"), "-B", str(packages)],
                     cwd=build)
        debs = list(packages.glob("*.deb"))
        if not check("cpack -G DEB makes one package", result.returncode == 0 and len(debs) == 1,
                     result.stdout + result.stderr):
            return 1
        deb = debs[0]
        architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
        check("package: its name", deb.name == f"greengrocer_{version}_{architecture}.deb", deb.name)

        def field(name):
            return run(["dpkg-deb", "-f", str(deb), name]).stdout.strip()

        check("package: name, version and architecture", field("Package") == "greengrocer"
              and field("Version") == version and field("Architecture") == architecture,
              run(["dpkg-deb", "-f", str(deb)]).stdout)
        check("package: section games", field("Section") == "games", field("Section"))
        check("package: a maintainer with an address", bool(re.fullmatch(r".+ <[^@ ]+@[^> ]+>", field("Maintainer"))),
              field("Maintainer"))
        description = field("Description").splitlines()
        check("package: a description with a synopsis and a paragraph",
              len(description) >= 3 and description[0] and all(len(line) <= 80 for line in description), description)
        clauses = [d.strip() for d in field("Depends").split(",")]
        depends = [d.split(" ")[0] for d in clauses]
        check("package: its dependencies are the libraries the program links, as dpkg-shlibdeps finds them",
              all(p in depends for p in LINKED_PACKAGES), field("Depends"))
        check("package: either build of GLFW will do, and no clause names GLFW otherwise",
              GLFW_DEPENDS in clauses and sum("glfw" in c for c in clauses) == 1, field("Depends"))
        listed = run(["dpkg-deb", "-c", str(deb)]).stdout
        contents = sorted(line.split()[-1][len("./usr/"):] for line in listed.splitlines() if not line.startswith("d"))
        check("package: the same files as the install, under /usr", contents == expected_tree(app_id),
              "\n".join(sorted(set(contents) ^ set(expected_tree(app_id)))))
        # Unpacked into the temporary folder only, to read what it holds.
        unpacked = work / "unpacked"
        run(["dpkg-deb", "-x", str(deb), str(unpacked)])
        check_metadata_and_entry(unpacked / "usr", version, "package")
        check("package: the menu entry starts /usr/games/greengrocer",
              desktop_entry(unpacked / f"usr/share/applications/{app_id}.desktop").get("Exec") == "/usr/games/greengrocer")
        check_copyright((unpacked / "usr/share/doc/greengrocer/copyright").read_text(), "package")
        result = run([str(unpacked / "usr/games/greengrocer"), "--version"], env=env, cwd=work)
        check("package: its program prints the version", result.stdout == f"greengrocer {version}\n", result.stdout)

        # ---- lintian -----------------------------------------------------------------------
        result = run(["lintian", "--display-info", str(deb)])
        report = (result.stdout + result.stderr).strip()
        print("lintian's report:\n  " + (report.replace("\n", "\n  ") if report else "(nothing)"))
        errors = [line for line in report.splitlines() if line.startswith("E:")]
        check("package: lintian finds no error", result.returncode == 0 and not errors, "\n".join(errors))
        unhardened = [line for line in report.splitlines() if any(f" {tag} " in f"{line} " for tag in HARDENING_TAGS)]
        check("package: built with Debian's hardening flags: lintian has nothing to say of them", not unhardened,
              "\n".join(unhardened))
    finally:
        for path in [work, *work.rglob("*")]:
            if path.is_dir() and not path.is_symlink():
                path.chmod(0o755)
        shutil.rmtree(work, ignore_errors=True)

    print(f"install checks: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
