"""Which installed engine the support folder selects.

Shared by download.py and engine_update.py, and the same rules the
application reads the folder by:

    current.json, then selections/<20 digits>-<32 hex>.json newest first;
    the first record that is readable and either names no folder (the engine
    that ships with the application) or a complete, validated engine folder.
"""

import json
import os
import re
import sys

PACKAGE = "yt_dlp"
SELECTION_NAME = re.compile(r"\d{20}-[a-f0-9]{32}\.json", re.ASCII)
FOLDER_NAME = re.compile(r"[A-Za-z0-9_-]+", re.ASCII)


def support_folder():
    explicit = os.environ.get("TAPEWELL_SUPPORT_DIR")
    if explicit:
        return explicit
    if sys.platform == "darwin":
        return os.path.expanduser("~/Library/Application Support/Tapewell")
    data_home = os.environ.get("XDG_DATA_HOME")
    if not data_home or not os.path.isabs(data_home):
        data_home = os.path.expanduser("~/.local/share")
    return os.path.join(data_home, "Tapewell")


def read_json(path):
    try:
        with open(path, "rb") as handle:
            return json.loads(handle.read().decode("utf-8"))
    except (OSError, ValueError):
        return None


def decode_pointer(document):
    """A selection record as {"folder": text or None, "version": text}, or None."""
    if not isinstance(document, dict):
        return None
    version = document.get("version")
    folder = document.get("folder")
    if not isinstance(version, str) or (folder is not None and not isinstance(folder, str)):
        return None
    return {"folder": folder, "version": version}


def is_folder_name(name):
    return bool(FOLDER_NAME.fullmatch(name))


def is_ready(support, folder, version):
    if not is_folder_name(folder):
        return False
    root = os.path.join(support, "engines", folder)
    if not os.path.isdir(os.path.join(root, PACKAGE)):
        return False
    if not os.path.exists(os.path.join(root, PACKAGE, "__init__.py")):
        return False
    if not os.path.exists(os.path.join(root, "platforms.json")):
        return False
    ready = read_json(os.path.join(root, "ready.json"))
    if not isinstance(ready, dict):
        return False
    if not isinstance(ready.get("version"), str) or not isinstance(ready.get("validated"), bool):
        return False
    return ready["validated"] is True and ready["version"] == version


def usable(support, pointer):
    return pointer["folder"] is None or is_ready(support, pointer["folder"], pointer["version"])


def selection_names(support):
    """Selection record names, newest first."""
    try:
        names = os.listdir(os.path.join(support, "selections"))
    except OSError:
        return []
    return sorted((name for name in names if SELECTION_NAME.fullmatch(name)), reverse=True)


def read_selection(support, name):
    return decode_pointer(read_json(os.path.join(support, "selections", name)))


def current_pointer(support):
    """The selection in use: current.json, else the newest usable record; None when none qualifies."""
    candidates = [os.path.join(support, "current.json")]
    candidates += [os.path.join(support, "selections", name) for name in selection_names(support)]
    for path in candidates:
        pointer = decode_pointer(read_json(path))
        if pointer is not None and usable(support, pointer):
            return pointer
    return None


def engine_root(support, pointer):
    """The folder of the selected installed engine, or None for the one that ships with the app."""
    if pointer is None or pointer["folder"] is None:
        return None
    return os.path.join(support, "engines", pointer["folder"])
