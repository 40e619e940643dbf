"""The Nautilus extension, installed into a scratch prefix as cmake --install
lays it out: the items it offers for a selection, the program it starts on
activation, and its labels from the installed language files.

Runs twice: with the machine's real gi.repository.Nautilus when it can be
imported, and with a stand-in module, so that it runs where python3-nautilus is
missing too.

usage: LARKVAULT_NAUTILUS_EXTENSION=... LARKVAULT_LANG_DIR=... nautilus_extension_test.py
"""

import importlib.util
import itertools
import os
import re
import shutil
import sys
import tempfile
import types
import unittest
import warnings
from pathlib import Path
from unittest import mock

EXTENSION = Path(os.environ["LARKVAULT_NAUTILUS_EXTENSION"])
LANG_DIR = Path(os.environ["LARKVAULT_LANG_DIR"])
ITEM_NAMES = ["LarkVault::Encrypt", "LarkVault::Decrypt"]
OPTIONS = [b"--encrypt", b"--decrypt"]
KEYS = ["SCnLangFileManagerEncrypt", "SCnLangFileManagerDecrypt"]
LOCALE_VARIABLES = ("LARKVAULT_LANG", "LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE")

_module_numbers = itertools.count()


def shipped_text(language, key):
    """The text of key in the shipped language file, as plain UTF-8 lines."""
    text = (LANG_DIR / f"{language}.txt").read_text(encoding="utf-8")
    return re.search(rf"^{key}=(.*)$", text, re.MULTILINE).group(1)


def real_nautilus():
    """gi's repository with Nautilus 4.0, or None where it cannot be imported."""
    try:
        # PyGObject's importer predates exec_module; Python warns of that here.
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", ImportWarning)
            import gi

            gi.require_version("Nautilus", "4.0")
            from gi.repository import Gio, GObject, Nautilus  # noqa: F401
    except (ImportError, ValueError):
        return None
    return sys.modules["gi.repository"]


def stub_gi():
    """Stand-ins for gi and the parts of gi.repository that the extension uses."""

    class MenuItem:
        def __init__(self, name, label, tip="", icon=""):
            self._properties = {"name": name, "label": label, "tip": tip, "icon": icon}
            self._handlers = []

        def get_property(self, name):
            return self._properties[name]

        def connect(self, signal, handler, *data):
            self._handlers.append((signal, handler, data))

        def activate(self):
            for signal, handler, data in self._handlers:
                if signal == "activate":
                    handler(self, *data)

    versions = {}
    gi = types.ModuleType("gi")
    gi.require_version = lambda namespace, version: versions.setdefault(namespace, version)
    gi.versions = versions
    repository = types.ModuleType("gi.repository")
    repository.GObject = types.SimpleNamespace(GObject=type("GObject", (), {}))
    repository.Nautilus = types.SimpleNamespace(MenuProvider=type("MenuProvider", (), {}), MenuItem=MenuItem)
    gi.repository = repository
    return {"gi": gi, "gi.repository": repository}


class StubLocation:
    """What Gio.File gives for a location: PyGObject hands a file name over as
    text that keeps undecodable bytes (as os.fsdecode does)."""

    def __init__(self, scheme, path):
        self._scheme = scheme
        self._path = path

    def get_uri_scheme(self):
        return self._scheme

    def get_path(self):
        return None if self._path is None else os.fsdecode(self._path)


class StubFileInfo:
    def __init__(self, location):
        self._location = location

    def get_location(self):
        return self._location

    def get_uri_scheme(self):
        return self._location.get_uri_scheme()


class ExtensionChecks:
    """The checks, for either Nautilus module; a subclass gives the module and
    the files as Nautilus hands them over."""

    def make_local(self, path):
        raise NotImplementedError

    def make_remote(self, uri, mounted_at=None):
        """A file Nautilus reaches through GVfs; mounted_at: the local path that
        GVfs's own mount gives it, if any."""
        raise NotImplementedError

    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.root = Path(scratch.name)
        self.prefix = self.root / "prefix"
        extensions = self.prefix / "share" / "nautilus-python" / "extensions"
        extensions.mkdir(parents=True)
        shutil.copy(EXTENSION, extensions / "larkvault.py")
        self.lang = self.prefix / "share" / "larkvault" / "lang"
        shutil.copytree(LANG_DIR, self.lang)
        self.program = self.prefix / "bin" / "larkvault"
        self.program.parent.mkdir()
        self.write_program(self.program)
        # No larkvault on PATH unless a test puts one there.
        self.empty_path = self.root / "nowhere"
        self.empty_path.mkdir()
        environment = mock.patch.dict(os.environ, {"PATH": str(self.empty_path)})
        environment.start()
        self.addCleanup(environment.stop)
        for variable in LOCALE_VARIABLES:
            os.environ.pop(variable, None)
        os.environ["LANG"] = "en_US.UTF-8"
        self.module = self.load_extension(extensions / "larkvault.py")

    @staticmethod
    def write_program(path):
        path.write_text("#!/bin/sh\nexit 0\n")
        path.chmod(0o755)

    def load_extension(self, path):
        spec = importlib.util.spec_from_file_location(f"larkvault_extension_{next(_module_numbers)}", path)
        module = importlib.util.module_from_spec(spec)
        with mock.patch.dict(sys.modules, self.gi_modules()):
            spec.loader.exec_module(module)
        return module

    def items(self, files):
        return self.module.LarkVaultMenuProvider().get_file_items(files)

    def labels(self, files):
        return [item.get_property("label") for item in self.items(files)]

    def activate_each(self, files):
        """The argument lists and options each item's activation starts the program with."""
        started = []
        with mock.patch.object(self.module.subprocess, "Popen") as popen:
            for item in self.items(files):
                item.activate()
            for call in popen.call_args_list:
                started.append((call.args[0], call.kwargs))
        return started

    def test_both_items_for_local_files_and_folders(self):
        folder = self.root / "Photos"
        folder.mkdir()
        document = self.root / "report 2024.pdf"
        document.write_bytes(b"x")
        cases = {
            "a file": [document],
            "a folder": [folder],
            "files and folders": [document, folder, self.root],
        }
        for name, paths in cases.items():
            with self.subTest(name):
                items = self.items([self.make_local(os.fsencode(path)) for path in paths])
                self.assertEqual([item.get_property("name") for item in items], ITEM_NAMES)
                self.assertEqual([item.get_property("icon") for item in items], ["larkvault", "larkvault"])

    def test_no_items_unless_every_selected_file_is_local(self):
        local = self.make_local(b"/home/u/a.txt")
        cases = {
            "nothing selected": [],
            "a file on a server": [self.make_remote("sftp://host/home/u/a.txt")],
            "the trash": [self.make_remote("trash:///a.txt")],
            "a file on a server with a local path through GVfs": [
                self.make_remote("sftp://host/u/a.txt", b"/run/user/1000/gvfs/sftp:host=host/u/a.txt")
            ],
            "a local and a remote file": [local, self.make_remote("smb://host/share/b.txt")],
        }
        for name, files in cases.items():
            with self.subTest(name):
                self.assertEqual(self.items(files), [])

    def test_activation_starts_the_window_with_the_selection_after_the_options_end(self):
        selection = [
            b"/home/u/My Documents/report 2024.pdf",
            b"/home/u/-rf",
            b"/home/u/--help",
            b"/home/u/caf\xe9 latin-1.txt",
            "/home/u/文档".encode(),
            b"/home/u/it's \"quoted\" $HOME `x` \\ ;|&.txt",
        ]
        started = self.activate_each([self.make_local(path) for path in selection])
        program = os.fsencode(self.program)
        self.assertEqual(
            [argv for argv, _ in started],
            [[program, option, b"--", *selection] for option in OPTIONS],
        )
        for _, options in started:
            self.assertFalse(options.get("shell", False))
            self.assertTrue(options.get("start_new_session"))

    def test_program_beside_the_prefix_else_on_path(self):
        on_path = self.root / "path-bin"
        on_path.mkdir()
        self.write_program(on_path / "larkvault")
        files = [self.make_local(b"/home/u/a.txt")]
        os.environ["PATH"] = f"{self.empty_path}:{on_path}"
        with self.subTest("beside the prefix"):
            self.assertEqual(self.activate_each(files)[0][0][0], os.fsencode(self.program))
        self.program.unlink()
        with self.subTest("on PATH"):
            self.assertEqual(self.activate_each(files)[0][0][0], os.fsencode(on_path / "larkvault"))
        os.environ["PATH"] = str(self.empty_path)
        with self.subTest("nowhere: no items"):
            self.assertEqual(self.items(files), [])

    def test_labels_in_the_language_of_the_locale(self):
        english = [shipped_text("ENU", key) for key in KEYS]
        chinese = [shipped_text("CHS", key) for key in KEYS]
        self.assertNotEqual(chinese, english)
        cases = [
            ("English locale", {"LANG": "en_US.UTF-8"}, english),
            ("Chinese locale", {"LANG": "zh_CN.UTF-8"}, chinese),
            ("LC_ALL over LANG", {"LANG": "en_US.UTF-8", "LC_ALL": "zh_CN.UTF-8"}, chinese),
            ("LC_MESSAGES over LANG", {"LANG": "zh_CN.UTF-8", "LC_MESSAGES": "C"}, english),
            ("the program's own choice", {"LANG": "en_US.UTF-8", "LARKVAULT_LANG": "CHS"}, chinese),
            ("LANGUAGE's first entry over LANG", {"LANG": "en_US.UTF-8", "LANGUAGE": "zh_CN:en"}, chinese),
            ("LANGUAGE's first entry, not its second", {"LANG": "zh_CN.UTF-8", "LANGUAGE": "en_GB:zh_CN"}, english),
            ("LANGUAGE's empty entries skipped", {"LANG": "en_US.UTF-8", "LANGUAGE": "::zh_CN"}, chinese),
            ("LANGUAGE over LC_ALL", {"LC_ALL": "en_US.UTF-8", "LANGUAGE": "zh"}, chinese),
            ("LANGUAGE ignored under the C locale", {"LC_ALL": "C", "LANGUAGE": "zh_CN"}, english),
            ("LANGUAGE ignored under POSIX", {"LANG": "POSIX", "LANGUAGE": "zh_CN"}, english),
            ("LANGUAGE ignored with no locale", {"LANGUAGE": "zh_CN"}, english),
            (
                "the program's own choice over LANGUAGE",
                {"LANG": "zh_CN.UTF-8", "LANGUAGE": "zh_CN", "LARKVAULT_LANG": "ENU"},
                english,
            ),
            ("no locale", {}, english),
        ]
        files = [self.make_local(b"/home/u/a.txt")]
        for name, variables, expected in cases:
            with self.subTest(name):
                for variable in LOCALE_VARIABLES:
                    os.environ.pop(variable, None)
                os.environ.update(variables)
                self.assertEqual(self.labels(files), expected)

    def test_labels_from_language_files_as_the_window_reads_them(self):
        cases = [
            ("missing file: built-in English", None, ["Encrypt with Lark Vault", "Decrypt with Lark Vault"]),
            (
                "UTF-8 with a byte-order mark and Windows line ends",
                (
                    "\ufeff!LanguageID=2052\r\n"
                    "SCnLangFileManagerEncrypt=加密\r\n"
                    "SCnLangFileManagerDecrypt=解密\r\n"
                ).encode(),
                ["加密", "解密"],
            ),
            (
                "UTF-16 with a byte-order mark",
                "\ufeffSCnLangFileManagerEncrypt=加密\nSCnLangFileManagerDecrypt=解密\n".encode("utf-16-le"),
                ["加密", "解密"],
            ),
            (
                "one key missing: English for that one",
                " SCnLangFileManagerDecrypt =解密\n".encode(),
                ["Encrypt with Lark Vault", "解密"],
            ),
        ]
        os.environ["LANG"] = "zh_CN.UTF-8"
        files = [self.make_local(b"/home/u/a.txt")]
        for name, content, expected in cases:
            with self.subTest(name):
                chinese = self.lang / "CHS.txt"
                chinese.unlink(missing_ok=True)
                if content is not None:
                    chinese.write_bytes(content)
                self.assertEqual(self.labels(files), expected)

    def test_built_in_labels_are_the_english_language_files(self):
        self.assertEqual(
            [english for _, _, _, english in self.module.COMMANDS],
            [shipped_text("ENU", key) for key in KEYS],
        )


class WithRealNautilusTest(ExtensionChecks, unittest.TestCase):
    def setUp(self):
        self.repository = real_nautilus()
        if self.repository is None:
            self.skipTest("gi.repository.Nautilus 4.0 cannot be imported here (python3-nautilus)")
        super().setUp()
        self.assertIs(self.module.Nautilus, self.repository.Nautilus)

    def gi_modules(self):
        return {}

    def file_info(self, location, scheme):
        Nautilus = self.repository.Nautilus
        GObject = self.repository.GObject

        # A file as Nautilus hands it to an extension, through its real interface.
        class FileInfo(GObject.Object, Nautilus.FileInfo):
            def do_get_location(self):
                return location

            def do_get_uri_scheme(self):
                return scheme

        return FileInfo()

    def make_local(self, path):
        return self.file_info(self.repository.Gio.File.new_for_path(path), "file")

    def make_remote(self, uri, mounted_at=None):
        Gio = self.repository.Gio
        location = Gio.File.new_for_uri(uri) if mounted_at is None else Gio.File.new_for_path(mounted_at)
        return self.file_info(location, uri.partition(":")[0])


class WithStandInNautilusTest(ExtensionChecks, unittest.TestCase):
    def gi_modules(self):
        self.stub = stub_gi()
        return self.stub

    def setUp(self):
        super().setUp()
        self.assertIs(self.module.Nautilus, self.stub["gi.repository"].Nautilus)
        self.assertEqual(self.stub["gi"].versions, {"Nautilus": "4.0"})

    def make_local(self, path):
        return StubFileInfo(StubLocation("file", path))

    def make_remote(self, uri, mounted_at=None):
        return StubFileInfo(StubLocation(uri.partition(":")[0], mounted_at))


if __name__ == "__main__":
    unittest.main()
