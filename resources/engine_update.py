"""Tapewell's engine updater.

Checks the package index for a newer yt-dlp, installs it beside the earlier
ones, goes back to an earlier one, or returns to the engine that ships with the
application. Prints one JSON event per line and keeps the support folder in the
layout the application reads:

    engines/<folder>/yt_dlp/, platforms.json, ready.json
    selections/<20 digits>-<32 hex>.json
    current.json

The engine in use stays usable whatever happens here: a new engine is built in
a hidden staging folder, and the selection only moves once it is complete.
"""

import signal
import sys

# A stop while the modules below load ends quietly with the stop status, not
# with a traceback; main() installs the real handler.
signal.signal(signal.SIGINT, lambda signum, frame: sys.exit(130))
signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(130))

import argparse
import contextlib
import fcntl
import hashlib
import http.client
import json
import os
import re
import shutil
import stat
import subprocess
import time
import urllib.error
import urllib.parse
import urllib.request
import uuid
import zipfile
import zlib

# Under -I the script's own folder is not on sys.path.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from engine_selection import (  # noqa: E402
    PACKAGE,
    current_pointer,
    read_json,
    read_selection,
    selection_names,
    usable,
)

DEFAULT_INDEX = "https://pypi.org/pypi/yt-dlp/json"
STAGING_PREFIX = ".staging-"
DOWNLOAD_SUFFIX = ".whl.part"

NETWORK_TIMEOUT = 30
VALIDATION_TIMEOUT = 300
MAX_INDEX_BYTES = 16 * 1024 * 1024
MAX_WHEEL_BYTES = 256 * 1024 * 1024
MAX_UNPACKED_BYTES = 1024 * 1024 * 1024
MAX_MEMBERS = 50000


class Failure(Exception):
    """A failure with a message meant for the user."""


class Stopped(BaseException):
    """A stop request (SIGINT or SIGTERM). Not an Exception, so nothing swallows it."""


def emit(event, **fields):
    record = {"event": event}
    record.update({key: value for key, value in fields.items() if value is not None})
    sys.stdout.write(json.dumps(record) + "\n")
    sys.stdout.flush()


def status(message):
    emit("status", message=message)


# ---------------------------------------------------------------- versions


def parse_version(text):
    """Dotted decimal parts as a tuple without trailing zeros, or None."""
    if not isinstance(text, str) or not re.fullmatch(r"\d+(\.\d+)*", text.strip()):
        return None
    parts = [int(part) for part in text.strip().split(".")]
    while len(parts) > 1 and parts[-1] == 0:
        parts.pop()
    return tuple(parts)


def is_newer(candidate, current):
    new, old = parse_version(candidate), parse_version(current)
    if new is None:
        return False
    # An engine whose version cannot be read is worth replacing.
    return old is None or new > old


def same_version(left, right):
    a, b = parse_version(left), parse_version(right)
    return a is not None and a == b


# ---------------------------------------------------------------- support folder


def bundled_version():
    """The version of the engine that ships with the application, or None."""
    here = os.path.dirname(os.path.abspath(__file__))
    versions = read_json(os.path.join(here, "engine-versions.json"))
    if isinstance(versions, dict):
        engine = versions.get("yt-dlp")
        if isinstance(engine, dict) and isinstance(engine.get("version"), str):
            return engine["version"]
    # No generated file: ask the interpreter's own engine, in a child so this
    # process never imports an engine itself.
    try:
        done = subprocess.run(
            [sys.executable, "-I", "-B", "-c", "import yt_dlp.version as v; print(v.__version__)"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            timeout=VALIDATION_TIMEOUT, check=False)
    except (OSError, subprocess.SubprocessError):
        return None
    text = done.stdout.decode("utf-8", "replace").strip()
    return text if done.returncode == 0 and text else None


def version_in_use(support):
    pointer = current_pointer(support)
    if pointer is not None and pointer["folder"] is not None:
        return pointer["version"]
    # A record without folder names the bundled engine as it was when the
    # record was written; after an application update the engine shipped now
    # may be newer, and installs must not go below it.
    return bundled_version() or (pointer["version"] if pointer is not None else None)


def fsync_folder(path):
    with contextlib.suppress(OSError):
        descriptor = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
        try:
            os.fsync(descriptor)
        finally:
            os.close(descriptor)


def write_atomic(path, document):
    """Writes JSON beside the target and renames it over, so readers see old or new, never half."""
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    temporary = os.path.join(folder, ".%s.%s.tmp" % (os.path.basename(path), uuid.uuid4().hex))
    data = (json.dumps(document, ensure_ascii=False, indent=2) + "\n").encode("utf-8")
    try:
        descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        with os.fdopen(descriptor, "wb") as handle:
            handle.write(data)
            handle.flush()
            os.fsync(handle.fileno())
        os.replace(temporary, path)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(temporary)
        raise
    fsync_folder(folder)


def new_selection_name(support):
    """20 digits that sort after every existing record, a hyphen and a random hex id."""
    number = time.time_ns()
    existing = selection_names(support)
    if existing:
        number = max(number, int(existing[0][:20]) + 1)
    return "%020d-%s.json" % (number, uuid.uuid4().hex)


def now_text():
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())


def select(support, pointer, record):
    """Makes `pointer` current; with `record`, first adds it to the selection history."""
    document = {"version": pointer["version"]}
    if pointer["folder"] is not None:
        document["folder"] = pointer["folder"]
    document["selectedAt"] = now_text()
    record_path = None
    if record:
        record_path = os.path.join(support, "selections", new_selection_name(support))
        write_atomic(record_path, document)
    try:
        write_atomic(os.path.join(support, "current.json"), document)
    except BaseException:
        # Without current.json moving, a lone newest record would become the
        # fallback choice; take it back.
        if record_path:
            with contextlib.suppress(OSError):
                os.unlink(record_path)
        raise


@contextlib.contextmanager
def exclusive(support):
    """One updater at a time per support folder."""
    engines = os.path.join(support, "engines")
    os.makedirs(engines, exist_ok=True)
    handle = open(os.path.join(engines, ".lock"), "a+b")
    try:
        try:
            fcntl.flock(handle.fileno(), fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            raise Failure("Another engine update is already running.")
        yield
    finally:
        handle.close()


@contextlib.contextmanager
def signals_held():
    """Delays a stop until the block is done: the selection moves completely or not at all."""
    held = {signal.SIGINT, signal.SIGTERM}
    signal.pthread_sigmask(signal.SIG_BLOCK, held)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, held)


# ---------------------------------------------------------------- package index


def index_address():
    address = os.environ.get("TAPEWELL_ENGINE_INDEX") or DEFAULT_INDEX
    if urllib.parse.urlsplit(address).scheme not in ("http", "https"):
        raise Failure("The engine index address must be an http or https address.")
    return address


class NoDowngrade(urllib.request.HTTPRedirectHandler):
    """Follows redirects, but never from https to anything else: the checksum
    is only as trustworthy as the answer that carries it."""

    def redirect_request(self, req, fp, code, msg, headers, newurl):
        if (urllib.parse.urlsplit(req.full_url).scheme == "https"
                and urllib.parse.urlsplit(newurl).scheme != "https"):
            fp.close()
            raise Failure("A secure (https) address redirected to an insecure one (%s); the engine is not "
                          "fetched that way." % newurl)
        return super().redirect_request(req, fp, code, msg, headers, newurl)


OPENER = urllib.request.build_opener(NoDowngrade)


def open_url(address):
    request = urllib.request.Request(address, headers={"User-Agent": "Tapewell engine updater"})
    return OPENER.open(request, timeout=NETWORK_TIMEOUT)


def read_index():
    address = index_address()
    try:
        with open_url(address) as response:
            body = response.read(MAX_INDEX_BYTES + 1)
    except (urllib.error.URLError, http.client.HTTPException, OSError, ValueError) as error:
        raise Failure("The package index could not be reached (%s)." % describe(error))
    if len(body) > MAX_INDEX_BYTES:
        raise Failure("The package index sent an unexpectedly large answer.")
    try:
        document = json.loads(body.decode("utf-8"))
    except ValueError:
        raise Failure("The package index sent an answer that is not JSON.")
    info = document.get("info") if isinstance(document, dict) else None
    version = info.get("version") if isinstance(info, dict) else None
    if parse_version(version) is None:
        raise Failure("The package index does not name a usable yt-dlp version.")
    return address, document, version


def pick_wheel(address, document):
    """The release's pure-Python wheel: (absolute url, sha256)."""
    files = document.get("urls")
    if not isinstance(files, list):
        files = []
    for entry in files:
        if not isinstance(entry, dict) or entry.get("packagetype") != "bdist_wheel":
            continue
        filename, url = entry.get("filename"), entry.get("url")
        digests = entry.get("digests")
        digest = digests.get("sha256") if isinstance(digests, dict) else None
        if not isinstance(filename, str) or not filename.endswith("-none-any.whl"):
            continue
        if not isinstance(url, str) or not isinstance(digest, str):
            continue
        if not re.fullmatch(r"[0-9a-fA-F]{64}", digest):
            continue
        absolute = urllib.parse.urljoin(address, url)
        scheme = urllib.parse.urlsplit(absolute).scheme
        # The checksum is only as trustworthy as the index: a plain-http wheel
        # is accepted only from a plain-http index (a local mirror).
        if scheme != "https" and not (scheme == "http" and urllib.parse.urlsplit(address).scheme == "http"):
            continue
        return absolute, digest.lower()
    raise Failure("The package index lists no installable yt-dlp wheel for this release.")


def describe(error):
    if isinstance(error, urllib.error.HTTPError):
        return "HTTP %d" % error.code
    if isinstance(error, urllib.error.URLError):
        return str(error.reason)
    return str(error) or type(error).__name__


def download(url, target, expected):
    digest = hashlib.sha256()
    size = 0
    try:
        with open_url(url) as response, open(target, "xb") as handle:
            while True:
                chunk = response.read(65536)
                if not chunk:
                    break
                size += len(chunk)
                if size > MAX_WHEEL_BYTES:
                    raise Failure("The engine download is unexpectedly large.")
                digest.update(chunk)
                handle.write(chunk)
    except (urllib.error.URLError, http.client.HTTPException, OSError, ValueError) as error:
        raise Failure("The engine could not be downloaded (%s)." % describe(error))
    if digest.hexdigest() != expected:
        raise Failure("The downloaded engine does not match the checksum published by the package index.")


# ---------------------------------------------------------------- unpacking


def member_parts(name):
    """The path components of a safe archive member name, or raises Failure."""
    if not name or "\\" in name or "\0" in name or name.startswith("/") or re.match(r"^[A-Za-z]:", name):
        raise Failure("The engine package contains an unsafe path (%s)." % name)
    parts = name.rstrip("/").split("/")
    if any(part in ("", ".", "..") for part in parts):
        raise Failure("The engine package contains an unsafe path (%s)." % name)
    return parts


def check_archive(archive):
    """Refuses the whole archive for any unsafe member, before anything is written."""
    members = archive.infolist()
    if len(members) > MAX_MEMBERS:
        raise Failure("The engine package has too many files.")
    seen = set()
    total = 0
    for member in members:
        top = member_parts(member.filename)[0]
        # A look-alike of the package folder ("yt_dlp_x/", "YT_DLP/") is a trick, not
        # wheel metadata ("yt_dlp-1.0.dist-info/", "yt_dlp-1.0.data/").
        if (top != PACKAGE and top.casefold().startswith(PACKAGE)
                and not top.endswith((".dist-info", ".data"))):
            raise Failure("The engine package contains an unexpected folder (%s)." % top)
        key = member.filename.rstrip("/").casefold()
        if key in seen:
            raise Failure("The engine package lists %s more than once." % member.filename)
        seen.add(key)
        mode = member.external_attr >> 16
        if mode and stat.S_IFMT(mode) not in (0, stat.S_IFREG, stat.S_IFDIR):
            raise Failure("The engine package contains a link or special file (%s)." % member.filename)
        total += member.file_size
        if total > MAX_UNPACKED_BYTES:
            raise Failure("The engine package is unexpectedly large when unpacked.")


def inside(root, path):
    root, path = os.path.realpath(root), os.path.realpath(path)
    return os.path.commonpath([root, path]) == root


def unpack(wheel, root):
    """Writes only the members under yt_dlp/ into root/yt_dlp."""
    try:
        archive = zipfile.ZipFile(wheel)
    except (zipfile.BadZipFile, OSError):
        raise Failure("The engine download is not a valid wheel.")
    with archive:
        check_archive(archive)
        package = os.path.join(root, PACKAGE)
        os.makedirs(package)
        for member in archive.infolist():
            parts = member_parts(member.filename)
            # Only the package itself; the wheel's metadata and anything else stay packed.
            if parts[0] != PACKAGE or len(parts) == 1:
                continue
            target = os.path.join(root, *parts)
            if not inside(package, os.path.dirname(target)):
                raise Failure("The engine package contains an unsafe path (%s)." % member.filename)
            if member.is_dir():
                os.makedirs(target, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if not inside(package, os.path.dirname(target)):
                raise Failure("The engine package contains an unsafe path (%s)." % member.filename)
            # O_EXCL and O_NOFOLLOW: never overwrite, never write through a link.
            descriptor = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o644)
            try:
                with os.fdopen(descriptor, "wb") as output, archive.open(member) as source:
                    shutil.copyfileobj(source, output, 65536)
            except (zipfile.BadZipFile, zlib.error, EOFError, NotImplementedError) as error:
                # A damaged or unusual member (bad checksum, unknown compression).
                raise Failure("The engine download is not a valid wheel (%s)." % describe(error))
    if not os.path.isfile(os.path.join(root, PACKAGE, "__init__.py")):
        raise Failure("The downloaded wheel does not contain the yt-dlp package.")


# ---------------------------------------------------------------- validation

VALIDATOR = r"""
import json, os, sys
root, output = sys.argv[1], sys.argv[2]
sys.path.insert(0, root)
import yt_dlp
found = os.path.realpath(os.path.dirname(yt_dlp.__file__))
if found != os.path.realpath(os.path.join(root, "yt_dlp")):
    sys.exit("imported %s instead of the new engine" % found)
from yt_dlp.version import __version__
from yt_dlp.extractor import gen_extractor_classes
extractors, seen = [], set()
for ie in gen_extractor_classes():
    if ie.ie_key() in seen:
        continue
    seen.add(ie.ie_key())
    name = str(ie.IE_NAME)
    description = ie.IE_DESC if isinstance(ie.IE_DESC, str) and ie.IE_DESC else name
    extractors.append({"id": str(ie.ie_key()), "name": name, "description": description,
                       "working": bool(ie.working())})
with open(output, "w", encoding="utf-8") as handle:
    json.dump({"engineVersion": __version__, "extractors": extractors}, handle, ensure_ascii=False)
"""


def valid_payload(payload):
    if not isinstance(payload, dict) or not isinstance(payload.get("engineVersion"), str):
        return False
    extractors = payload.get("extractors")
    if not isinstance(extractors, list) or not extractors:
        return False
    for entry in extractors:
        if not isinstance(entry, dict):
            return False
        if not all(isinstance(entry.get(key), str) for key in ("id", "name", "description")):
            return False
        if not isinstance(entry.get("working"), bool):
            return False
    return True


def validate(root, expected):
    """Imports the new engine in a child interpreter; returns its catalogue payload."""
    output = os.path.join(root, ".platforms.json.tmp")
    try:
        done = subprocess.run(
            [sys.executable, "-I", "-B", "-c", VALIDATOR, root, output],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            cwd=root, timeout=VALIDATION_TIMEOUT, check=False)
    except subprocess.TimeoutExpired:
        raise Failure("The new engine did not finish its self-test in time.")
    except OSError as error:
        raise Failure("The new engine could not be tested (%s)." % describe(error))
    payload = read_json(output) if done.returncode == 0 else None
    with contextlib.suppress(OSError):
        os.unlink(output)
    if done.returncode != 0:
        lines = done.stdout.decode("utf-8", "replace").strip().splitlines()
        detail = lines[-1] if lines else "exit status %d" % done.returncode
        raise Failure("The new engine failed its self-test (%s)." % detail[:300])
    if not valid_payload(payload):
        raise Failure("The new engine did not report its supported sites.")
    if not same_version(payload["engineVersion"], expected):
        raise Failure("The new engine reports version %s instead of %s." % (payload["engineVersion"], expected))
    return payload


# ---------------------------------------------------------------- actions


def check(support):
    status("Contacting the package index…")
    current = version_in_use(support)
    _, _, latest = read_index()
    emit("checked", version=current, latest=latest, available=is_newer(latest, current))


def folder_name(version):
    return "yt-dlp-%s-%s" % (re.sub(r"[^0-9]+", "_", version).strip("_"), uuid.uuid4().hex[:12])


def sweep(engines):
    """Leftovers of a run that was killed outright."""
    for name in os.listdir(engines):
        path = os.path.join(engines, name)
        if name.startswith(STAGING_PREFIX) and os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        elif name.startswith(".") and name.endswith(DOWNLOAD_SUFFIX):
            with contextlib.suppress(OSError):
                os.unlink(path)


def install(support):
    status("Contacting the package index…")
    current = version_in_use(support)
    address, document, latest = read_index()
    if current is not None and parse_version(current) is not None and parse_version(latest) < parse_version(current):
        raise Failure("The newest release on the package index (%s) is older than the engine in use (%s). "
                      "Use a restore option to go back to an earlier engine." % (latest, current))
    url, digest = pick_wheel(address, document)

    engines = os.path.join(support, "engines")
    sweep(engines)
    folder = folder_name(latest)
    wheel = os.path.join(engines, ".%s%s" % (folder, DOWNLOAD_SUFFIX))
    staging = os.path.join(engines, STAGING_PREFIX + folder)
    final = os.path.join(engines, folder)
    moved = False
    try:
        status("Downloading yt-dlp %s…" % latest)
        download(url, wheel, digest)
        status("Unpacking yt-dlp %s…" % latest)
        os.makedirs(staging)
        unpack(wheel, staging)
        os.unlink(wheel)
        status("Testing the new download engine…")
        payload = validate(staging, latest)
        version = payload["engineVersion"]
        write_atomic(os.path.join(staging, "platforms.json"), payload)
        write_atomic(os.path.join(staging, "ready.json"),
                     {"version": version, "validated": True, "validatedAt": now_text(),
                      "sha256": digest, "source": url})
        with signals_held():
            os.rename(staging, final)
            moved = True
            fsync_folder(engines)
            select(support, {"folder": folder, "version": version}, record=True)
            moved = False
    except BaseException:
        # Hold further stops while cleaning up: the engine in use must not be
        # left beside a half-written one.
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        with contextlib.suppress(OSError):
            os.unlink(wheel)
        shutil.rmtree(staging, ignore_errors=True)
        if moved:
            shutil.rmtree(final, ignore_errors=True)
        raise
    emit("installed", version=version)


def rollback(support):
    current = current_pointer(support)
    names = selection_names(support)
    # Go back from where the current selection sits in the history, so that
    # repeated rollbacks walk further back instead of swapping two engines.
    start = 0
    if current is not None:
        for position, name in enumerate(names):
            if read_selection(support, name) == current:
                start = position + 1
                break
    current_folder = current["folder"] if current is not None else None
    for name in names[start:]:
        pointer = read_selection(support, name)
        if pointer is None or pointer["folder"] == current_folder:
            continue
        if pointer["folder"] is None:
            # A bundled record: the bundled engine is always there.
            pointer = {"folder": None, "version": bundled_version() or pointer["version"]}
        elif not usable(support, pointer):
            continue
        with signals_held():
            select(support, pointer, record=False)
        emit("restored", version=pointer["version"])
        return
    raise Failure("There is no earlier download engine to go back to.")


def bundled(support):
    version = bundled_version()
    if version is None:
        raise Failure("The download engine that ships with Tapewell could not be found.")
    with signals_held():
        select(support, {"folder": None, "version": version}, record=True)
    emit("restored", version=version)


ACTIONS = {"check": check, "install": install, "rollback": rollback, "bundled": bundled}


def on_stop(signum, frame):
    raise Stopped()


class Arguments(argparse.ArgumentParser):
    def error(self, message):
        # The caller reads events, not usage text.
        emit("error", message="The engine updater was started incorrectly (%s)." % message)
        sys.exit(2)


def main(argv):
    signal.signal(signal.SIGINT, on_stop)
    signal.signal(signal.SIGTERM, on_stop)
    parser = Arguments(description="Tapewell engine updater")
    parser.add_argument("--action", required=True, choices=sorted(ACTIONS))
    parser.add_argument("--support", required=True)
    arguments = parser.parse_args(argv)
    support = os.path.abspath(arguments.support)
    try:
        os.makedirs(support, exist_ok=True)
        if arguments.action == "check":
            check(support)
        else:
            with exclusive(support):
                ACTIONS[arguments.action](support)
    except Stopped:
        return 130
    except Failure as failure:
        emit("error", message=str(failure))
        return 1
    except OSError as error:
        emit("error", message="The engine could not be updated: %s." % (error.strerror or error))
        return 1
    except Exception as error:  # a bug here must still reach the user as a failure
        emit("error", message="The engine update failed unexpectedly (%s)." % (describe(error)))
        return 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except Stopped:
        sys.exit(130)
