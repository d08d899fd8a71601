#!/usr/bin/env python3
"""The folder check catches an include against the order and a circle, and passes the tree as it is."""
import os
import runpy
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(ROOT, "tools", "check-layers.py")
FOLDERS = ["engine", "state", "audio", "board", "customers", "ui", "content", "render", "platform", "apps"]


def run(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self.fresh()

    def fresh(self):
        """A copy of the project's folders to plant includes in."""
        self.dir = tempfile.mkdtemp(prefix="greengrocer-layers-")
        for folder in FOLDERS:
            source = os.path.join(ROOT, folder)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(self.dir, folder),
                                ignore=shutil.ignore_patterns("*.png", "*.wasm", "node_modules"))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def plant(self, path, line):
        full = os.path.join(self.dir, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "a", encoding="utf-8") as f:
            f.write("\n" + line + "\n")

    def test_the_tree_as_it_is_passes(self):
        result = run(self.dir)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_includes_against_the_order_fail_naming_file_and_line(self):
        cases = [
            ("board/FoodManager2.cpp", '#include "customers/LockController.h"', "board/ includes customers/"),
            ("state/GameManager.cpp", '#include "ui/UIManager.h"', "state/ includes ui/"),
            ("engine/World.cpp", '#include "render/Renderer.h"', "engine/ includes render/"),
            ("engine/Scene.h", '#include "apps/automation/Session.h"', "engine/ includes apps/"),
            ("render/Gl.cpp", '#include "board/Point.h"', "render/ includes board/"),
            ("audio/SoundManager.cpp", '  #  include "board/FoodManager2.h"', "audio/ includes board/"),
        ]
        for path, line, said in cases:
            with self.subTest(path=path, line=line):
                self.fresh()
                self.plant(path, line)
                result = run(self.dir)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(said, result.stdout)
                self.assertRegex(result.stdout, path.replace(".", r"\.") + r":\d+:")
                self.tearDown()

    def test_a_circle_between_folders_fails(self):
        # A new folder that both includes and is included by board/ forms a circle; the check's
        # table does not know the folder, so only the circle test can see it.
        circles = runpy.run_path(CHECK)["circles"]  # the check's own functions, without running it
        self.assertEqual(circles({"board": {"customers"}, "customers": {"board"}}),
                         [["board", "customers", "board"]])
        self.assertEqual(circles({"board": {"state"}, "customers": {"board"}}), [])


if __name__ == "__main__":
    unittest.main()
