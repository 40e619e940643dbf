"""Lark Vault's items in Nautilus's right-click menu: "Encrypt with Lark Vault"
and "Decrypt with Lark Vault" for a selection of local files and folders. Each
starts the window with the selection in its list and the command chosen.

Installed as <prefix>/share/nautilus-python/extensions/larkvault.py, from where
it finds the program (<prefix>/bin/larkvault, else larkvault on PATH) and the
language files (<prefix>/share/larkvault/lang) of the same installation.
"""

import os
import shutil
import subprocess
import threading
from pathlib import Path

import gi

gi.require_version("Nautilus", "4.0")
from gi.repository import GObject, Nautilus  # noqa: E402  (after the version is chosen)

PROGRAM_NAME = "larkvault"
PREFIX = Path(os.path.realpath(__file__)).parents[3]
LANGUAGE_FOLDER = PREFIX / "share" / "larkvault" / "lang"

# The commands of the menu: the item's name, the program's option, the key of the
# label in the language files and the label when the file cannot be read.
COMMANDS = (
    ("LarkVault::Encrypt", "--encrypt", "SCnLangFileManagerEncrypt", "Encrypt with Lark Vault"),
    ("LarkVault::Decrypt", "--decrypt", "SCnLangFileManagerDecrypt", "Decrypt with Lark Vault"),
)


def language_abbreviation():
    """ENU or CHS, as the window chooses: LARKVAULT_LANG first, else the locale
    of messages (the first of LC_ALL, LC_MESSAGES and LANG that is set), and
    unless that is C or POSIX, the first language of LANGUAGE before it, as
    gettext and Qt read them (Chinese for any zh* name)."""
    chosen = os.environ.get("LARKVAULT_LANG", "")
    if chosen in ("ENU", "CHS"):
        return chosen
    locale = next(
        (os.environ[variable] for variable in ("LC_ALL", "LC_MESSAGES", "LANG") if os.environ.get(variable)), ""
    )
    if locale.partition(".")[0] in ("", "C", "POSIX"):
        return "ENU"
    preferred = next((name for name in os.environ.get("LANGUAGE", "").split(":") if name), locale)
    return "CHS" if preferred.startswith("zh") else "ENU"


def read_language_file(path):
    """The file's texts by key, read as the window reads it: UTF-8 (or UTF-16
    with its byte-order mark), one "key=text" a line; an unreadable file gives
    none."""
    try:
        data = path.read_bytes()
    except OSError:
        return {}
    if data.startswith(b"\xff\xfe"):
        text = data[2:].decode("utf-16-le", errors="replace")
    else:
        text = data.decode("utf-8-sig", errors="replace")
    texts = {}
    for line in text.split("\n"):
        key, equals, value = line.removesuffix("\r").partition("=")
        key = key.strip()
        if equals and key and not key.startswith("!"):
            texts[key] = value
    return texts


def find_program():
    """The program installed beside this extension, else the one on PATH."""
    beside = PREFIX / "bin" / PROGRAM_NAME
    if os.access(beside, os.X_OK) and beside.is_file():
        return os.fsencode(beside)
    on_path = shutil.which(PROGRAM_NAME)
    return os.fsencode(on_path) if on_path else None


def local_paths(files):
    """The selection's paths as the system's bytes, or None if any of it is not
    a local file or folder (the window opens only those)."""
    paths = []
    for file_info in files:
        location = file_info.get_location()
        path = location.get_path() if location is not None else None
        if file_info.get_uri_scheme() != "file" or path is None:
            return None
        # PyGObject hands file names over as text that keeps undecodable bytes;
        # os.fsencode gives back the bytes the name has on disk.
        paths.append(os.fsencode(path))
    return paths


def start_detached(argv):
    """Starts the window in a session of its own, so that it outlives Nautilus,
    and reaps it when it ends."""
    process = subprocess.Popen(
        argv,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        close_fds=True,
        start_new_session=True,
    )
    threading.Thread(target=process.wait, daemon=True).start()


class LarkVaultMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, files):
        paths = local_paths(files)
        program = find_program()
        if not paths or program is None:
            return []
        texts = read_language_file(LANGUAGE_FOLDER / (language_abbreviation() + ".txt"))
        items = []
        for name, option, key, english in COMMANDS:
            item = Nautilus.MenuItem(name=name, label=texts.get(key) or english, icon=PROGRAM_NAME)
            argv = [program, option.encode(), b"--", *paths]
            item.connect("activate", lambda _item, argv=argv: start_detached(argv))
            items.append(item)
        return items
