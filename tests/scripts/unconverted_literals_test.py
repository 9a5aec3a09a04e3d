#!/usr/bin/python3
"""scripts/unconverted-literals on small sources: which literals it names, and which it leaves
as converted or meant as UTF-8."""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "unconverted-literals")
loader = importlib.machinery.SourceFileLoader("unconverted_literals", SCRIPT)
checker = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
loader.exec_module(checker)

# (source, the literals named as unconverted)
CASES = [
    ('std::string a = "Versión";', ['"Versión"']),
    ('std::string a = "Versión"_ansi;', []),
    ('std::string a = "Version";', []),
    ("char c = 'ñ';", ["'ñ'"]),
    ("char c = U'ñ'_ansi;", []),
    # joined literals: the suffix of any piece is the whole literal's
    ('const char *a = "No se " "leen más";', ['"No se " "leen más"']),
    ('const char *a = "No se "\n    "leen más"_ansi;', []),
    ('const char *a = "Más de "_ansi "diez";', []),
    # pieces joined by + are each their own literal
    ('auto a = "Línea "_ansi + n + " de más";', ['" de más"']),
    # functions that take UTF-8
    ('auto a = utf8ToAnsi("Año");', []),
    ('auto a = utf8ToAnsi(std::string("Año") + x);', []),
    ('auto a = QStringLiteral("Murvex ya está en marcha");', []),
    ('auto a = QString::fromUtf8("Expresión");', []),
    ('auto a = tr("Página");', []),
    ('auto a = other(QStringLiteral("ya"), "está");', ['"está"']),
    ('auto a = toQt("Página");', ['"Página"']),
    # a QString of those turned back into bytes holds UTF-8: fromQt makes program text of it
    ('std::string a = tr("Línea").toStdString();', ['"Línea"']),
    ('std::string a = QString::fromUtf8("Línea").toStdString();', ['"Línea"']),
    ('std::string a = QStringLiteral("Línea").toStdString();', ['"Línea"']),
    ('std::string a = QObject::tr("Línea")\n    .toStdString();', ['"Línea"']),
    ('std::string a = tr("%1 líneas").arg(n).toStdString();', ['"%1 líneas"']),
    ('std::string a = (tr("Línea ") + QString::number(n)).toStdString();', ['"Línea "']),
    ('std::string a = fromQt(tr("Línea"));', []),
    ('std::string a = fromQt(tr("%1 líneas").arg(n));', []),
    ('std::string a = utf8ToAnsi(QStringLiteral("Línea").toStdString());', []),
    ('std::string a = tr("Linea").toStdString();', []),
    # its UTF-8 bytes taken as characters are UTF-8 as well
    ('std::string a = tr("Línea").toUtf8().constData();', ['"Línea"']),
    ('const char *a = QString::fromUtf8("Línea").toUtf8().data();', ['"Línea"']),
    ('std::string a = tr("%1 líneas").arg(n).toUtf8().constData();', ['"%1 líneas"']),
    ('std::string a = (tr("Línea ") + x).toUtf8().toStdString();', ['"Línea "']),
    ('reply->write(QStringLiteral("Página").toUtf8());', []),
    ('std::string a = utf8ToAnsi(tr("Línea").toUtf8().constData());', []),
    ('std::fprintf(stderr, "%s\\n", qPrintable(QStringLiteral("Murvex ya está en marcha")));', []),
    ('label->setText(tr("Línea")); std::string b = fromQt(label->text());', []),
    # no text of chars
    ('auto a = u"Página"; auto b = u8"Página"; auto c = L"Página"; auto d = U"Página";', []),
    # universal character names: the compiler writes them into an ordinary literal as UTF-8
    (r'std::string a = "L\u00ednea";', [r'"L\u00ednea"']),
    (r'std::string a = "L\U000000EDnea" "s";', [r'"L\U000000EDnea" "s"']),
    (r'std::string a = "L\u{ed}nea";', [r'"L\u{ed}nea"']),
    (r'std::string a = "L\N{LATIN SMALL LETTER I WITH ACUTE}nea";', [r'"L\N{LATIN SMALL LETTER I WITH ACUTE}nea"']),
    (r"char c = '\u00f1';", [r"'\u00f1'"]),
    (r'std::string a = QString::fromUtf8("L\u00ednea").toStdString();', [r'"L\u00ednea"']),
    (r'std::string a = "L\u00ednea"_ansi; auto b = u8"L\u00ednea"; auto c = tr("L\u00ednea");', []),
    (r'std::string a = "A\u0041\N{SPACE}"; std::string b = "L\xEDnea";', []),
    (r'std::string a = "C:\\u00ed"; auto b = R"(\u00ed)";', []),
    # raw literals, escapes, comments and includes
    ('auto a = R"(contraseña "x")";', ['"contraseña "x""']),
    ('auto a = R"x(contraseña)x"_ansi;', []),
    ('auto a = "comillas \\" y más";', ['"comillas \\" y más"']),
    ('// "Versión" in a comment\n/* "Versión" */ int a = 1\'000;', []),
    ('#include "Versión.h"\nint a;', []),
]


class UnconvertedLiterals(unittest.TestCase):
    def test_cases(self):
        for source, named in CASES:
            with self.subTest(source=source):
                self.assertEqual([text for _, text in checker.unconverted(source)], named)

    def test_lines_are_counted_past_comments_and_raw_literals(self):
        source = '/* one\ntwo */\nauto a = R"(\n)";\n// three\nauto b = "sí";\n'
        self.assertEqual(checker.unconverted(source), [(6, '"sí"')])

    def test_the_run_names_each_file_and_line_and_leaves_out_tests_and_builds(self):
        with tempfile.TemporaryDirectory() as root:
            for path, text in [("common/A.cpp", 'auto a = "más";\n'), ("common/B.h", 'auto b = "más"_ansi;\n'),
                               ("tests/common/A_test.cpp", 'auto a = "más";\n'),
                               ("build/CMakeCache.txt", ""), ("build/moc_A.cpp", 'auto a = "más";\n')]:
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as stream:
                    stream.write(text)
            run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertEqual(run.stdout, 'common/A.cpp:1: "más"\n')
            self.assertIn("_ansi", run.stderr)
            os.remove(os.path.join(root, "common/A.cpp"))
            run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
            self.assertEqual((run.returncode, run.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
