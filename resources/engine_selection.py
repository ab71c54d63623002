"""Which installed engine the support folder selects.

Shared by download.py and engine_update.py, and the same rules the
application reads the folder by:

    current.json, then selections/<20 digits>-<32 hex>.json newest first;
    the first record that is readable and either names no folder (the engine
    that ships with the application) or a complete, validated engine folder.

Records are standard JSON (RFC 8259) of at most RECORD_LIMIT bytes, nested at
most MAX_DEPTH deep, with numbers a double can hold; anything else does not
decode. An engine folder, and the files that make it ready, must lie inside
the engines folder once links are resolved.
"""

import json
import math
import os
import re
import sys

PACKAGE = "yt_dlp"
SELECTION_NAME = re.compile(r"\d{20}-[a-f0-9]{32}\.json", re.ASCII)
FOLDER_NAME = re.compile(r"[A-Za-z0-9_-]+", re.ASCII)

RECORD_LIMIT = 1024 * 1024
MAX_DEPTH = 512

_STRING_OR_BRACKET = re.compile(rb'"(?:[^"\\]|\\.)*"|[\[\]{}]', re.DOTALL)


def support_folder():
    explicit = os.environ.get("TAPEWELL_SUPPORT_DIR")
    if explicit:
        return explicit
    if sys.platform == "darwin":
        return os.path.expanduser("~/Library/Application Support/Tapewell")
    # As the application's toolkit finds it: a relative XDG_DATA_HOME is taken
    # as it stands (against the working folder, which the child shares).
    data_home = os.environ.get("XDG_DATA_HOME")
    if not data_home:
        data_home = os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(data_home, "Tapewell")


def _refuse_constant(name):
    raise ValueError("%s is not JSON" % name)


def _in_range(text):
    """Refuses numbers a double cannot hold: overflow, or a non-zero value that underflows to zero."""
    value = float(text)
    if math.isinf(value):
        raise ValueError("number out of range")
    if value == 0 and any(digit in "123456789" for digit in text.lower().partition("e")[0]):
        raise ValueError("number out of range")


def _number(text):
    _in_range(text)
    return float(text)


def _integer(text):
    _in_range(text)
    return int(text)


def _depth(data):
    depth = deepest = 0
    for token in _STRING_OR_BRACKET.findall(data):
        if token in (b"[", b"{"):
            depth += 1
            deepest = max(deepest, depth)
        elif token in (b"]", b"}"):
            depth -= 1
    return deepest


def parse_json(data):
    """A standard JSON document from UTF-8 bytes, or None."""
    try:
        if _depth(data) > MAX_DEPTH:
            return None
        # A byte order mark is left in the text, so it fails like any other stray character.
        return json.loads(data.decode("utf-8"), parse_constant=_refuse_constant, parse_float=_number,
                          parse_int=_integer)
    except (ValueError, RecursionError):
        return None


def read_json(path, limit=None):
    """The JSON document in a regular file, or None."""
    try:
        if not os.path.isfile(path):
            return None
        if limit is not None and os.path.getsize(path) > limit:
            return None
        with open(path, "rb") as handle:
            data = handle.read() if limit is None else handle.read(limit + 1)
    except OSError:
        return None
    if limit is not None and len(data) > limit:
        return None
    return parse_json(data)


def read_record(path):
    return read_json(path, RECORD_LIMIT)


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


def _inside(path, folder):
    """True when `path`, links resolved, lies below `folder` (already resolved)."""
    prefix = folder if folder.endswith(os.sep) else folder + os.sep
    return os.path.realpath(path).startswith(prefix)


def is_ready(support, folder, version):
    if not is_folder_name(folder):
        return False
    engines = os.path.join(support, "engines")
    root = os.path.join(engines, folder)
    package = os.path.join(root, PACKAGE)
    initializer = os.path.join(package, "__init__.py")
    platforms = os.path.join(root, "platforms.json")
    marker = os.path.join(root, "ready.json")
    if not os.path.isdir(package) or not os.path.exists(initializer) or not os.path.exists(platforms):
        return False
    # A link must not lead the engine, or what vouches for it, out of the engines folder.
    if not _inside(root, os.path.realpath(engines)):
        return False
    real_root = os.path.realpath(root)
    if not all(not os.path.exists(path) or _inside(path, real_root)
               for path in (package, initializer, platforms, marker)):
        return False
    ready = read_record(marker)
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
    return decode_pointer(read_record(os.path.join(support, "selections", name)))


def current_pointer(support):
    """The selection in use: current.json, else the newest usable record; None when none qualifies."""
    candidates = [os.path.join(support, "current.json")]
    candidates += [os.path.join(support, "selections", name) for name in selection_names(support)]
    for path in candidates:
        pointer = decode_pointer(read_record(path))
        if pointer is not None and usable(support, pointer):
            return pointer
    return None


def engine_root(support, pointer):
    """The folder of the selected installed engine, or None for the one that ships with the app."""
    if pointer is None or pointer["folder"] is None:
        return None
    return os.path.join(support, "engines", pointer["folder"])
