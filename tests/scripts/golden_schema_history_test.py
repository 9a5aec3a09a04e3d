#!/usr/bin/python3
"""scripts/golden-schema-history on a small repository of its own: a golden schema file edited
by hand to a new schema under the versions it was reviewed under is refused, in the working tree
and once committed; with a version raised it is not."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "golden-schema-history")
HEADING = "-- The reviewed schema, and the versions it was reviewed under: a change needs one raised.\n"
OLD = "CREATE TABLE Lineas(\n    Numero INTEGER\n);\n"
NEW = "CREATE TABLE Lineas(\n    Numero INTEGER,\n    Lote VARCHAR(20)\n);\n"


def golden(versions, schema):
    return HEADING + "".join("-- version %s %d\n" % version for version in versions) + schema


class Repository:
    def __init__(self, folder):
        self.folder = folder
        self.git("init", "-q")
        self.git("config", "user.email", "test@example.invalid")
        self.git("config", "user.name", "Test")
        self.path = os.path.join(folder, "tests", "data", "golden", "scanner_schema.sql")
        os.makedirs(os.path.dirname(self.path))

    def git(self, *arguments):
        subprocess.run(["git", "-C", self.folder] + list(arguments), check=True, capture_output=True)

    def write(self, text, commit=False):
        with open(self.path, "w", encoding="utf-8") as stream:
            stream.write(text)
        if commit:
            self.git("add", "-A")
            self.git("commit", "-q", "--allow-empty", "-m", "golden")

    def check(self):
        run = subprocess.run([sys.executable, SCRIPT, self.folder], capture_output=True, text=True, timeout=60)
        return run.returncode, run.stdout + run.stderr


class GoldenSchemaHistory(unittest.TestCase):
    def test_a_schema_changed_under_the_reviewed_versions_is_refused(self):
        reviewed = [("QZBase", 64), ("Murvex", 10)]
        raised = [("QZBase", 64), ("Murvex", 11)]
        # (what, the file's texts committed one after the other, the working tree's, refused)
        cases = [
            ("unchanged", [golden(reviewed, OLD)], golden(reviewed, OLD), False),
            ("edited by hand, not committed", [golden(reviewed, OLD)], golden(reviewed, NEW), True),
            ("edited by hand and committed", [golden(reviewed, OLD), golden(reviewed, NEW)], None, True),
            ("edited by hand, committed, then other changes", [golden(reviewed, OLD), golden(reviewed, NEW),
                                                                golden(reviewed, NEW)], None, True),
            ("a version raised", [golden(reviewed, OLD)], golden(raised, NEW), False),
            ("a version raised and committed", [golden(reviewed, OLD), golden(raised, NEW)], None, False),
            # the format before versions says nothing of them
            ("from the format before versions", [OLD], golden(reviewed, NEW), False),
        ]
        for what, committed, now, refused in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                repository = Repository(folder)
                for text in committed:
                    repository.write(text, commit=True)
                if now is not None:
                    repository.write(now)
                code, said = repository.check()
                self.assertEqual(code, 1 if refused else 0, said)
                if refused:
                    self.assertIn("tests/data/golden/scanner_schema.sql", said)
                    self.assertIn("Murvex 10", said)

    def test_without_a_repository_it_fails_rather_than_passes(self):
        with tempfile.TemporaryDirectory() as folder:
            run = subprocess.run([sys.executable, SCRIPT, folder], capture_output=True, text=True, timeout=60,
                                 env=dict(os.environ, GIT_CEILING_DIRECTORIES=os.path.dirname(folder)))
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
