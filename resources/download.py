"""Tapewell's backend: drives yt-dlp and ffmpeg for one link.

Every line on standard output is one JSON event. Whatever the engine, ffmpeg
or Python itself would print is captured and wrapped into "log" events, so the
application never sees raw text.

Runs under `python3 -I`, so the engine's folder is put on sys.path here.
"""

import argparse
import http.client
import json
import math
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata
from collections import deque

# Under -I the script's own folder is not on sys.path.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import engine_selection  # noqa: E402

MODES = ('max', 'balanced', 'small', 'audio', 'mp3', 'm4a')
BROWSERS = ('none', 'safari', 'chrome', 'firefox')
HEIGHT_LIMITS = {'max': None, 'balanced': 1080, 'small': 720}
ATTEMPTS = 3
M4A_BITRATE = 256
VIDEO_AUDIO_BITRATE = 256
INTERRUPTED = 130


# ---------------------------------------------------------------------------
# Event output


class Events:
    """Writes events to the original standard output, one JSON object a line.

    Descriptors 1 and 2 are pointed at a pipe whose lines come back as "log"
    events, so stray output of the engine and of child processes cannot break
    the stream."""

    def __init__(self):
        self._lock = threading.Lock()
        self._fd = os.dup(1)
        self.title = None
        self._reader = None
        self._main_writing = False
        self._held = None

    def capture_stray_output(self):
        read_end, write_end = os.pipe()
        sys.stdout.flush()
        sys.stderr.flush()
        os.dup2(write_end, 1)
        os.dup2(write_end, 2)
        os.close(write_end)
        self._reader = threading.Thread(target=self._relay, args=(read_end,), daemon=True)
        self._reader.start()

    def _relay(self, fd):
        pending = b''
        while True:
            try:
                chunk = os.read(fd, 8192)
            except OSError:
                break
            if not chunk:
                break
            pending += chunk
            *lines, pending = re.split(rb'[\r\n]', pending)
            for line in lines:
                self._relay_line(line)
        self._relay_line(pending)
        os.close(fd)

    def _relay_line(self, raw):
        text = raw.decode('utf-8', 'replace').strip()
        if text:
            self.emit('log', message=text)

    def finish(self):
        """Closes the capture so the relay thread delivers its last lines."""
        if self._reader is None:
            return
        try:
            sys.stdout.flush()
            sys.stderr.flush()
        except Exception:
            pass
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 1)
        os.dup2(null, 2)
        os.close(null)
        # Bounded: a stray grandchild may hold the capture open for good.
        self._reader.join(timeout=10)

    def emit(self, name, **members):
        record = {'event': name}
        if self.title and name != 'playlist' and name != 'preview':
            record['title'] = self.title
        for key, value in members.items():
            value = clean_json(value)
            if key == 'message' and isinstance(value, str):
                # A server's "\r" (in a reason phrase, say) or the engine's
                # line-overwriting one would garble the message where it is shown.
                value = value.replace('\r\n', '\n').replace('\r', '\n')
            if value is not None:
                record[key] = value
        line = json.dumps(record, ensure_ascii=False, allow_nan=False) + '\n'
        data = line.encode('utf-8', 'replace')
        main = threading.current_thread() is threading.main_thread()
        with self._lock:
            self._main_writing = main
            try:
                while data:
                    try:
                        written = os.write(self._fd, data)
                    except InterruptedError:
                        continue
                    except OSError:
                        break
                    data = data[written:]
            finally:
                self._main_writing = False
        if main and self._held is not None:
            error, self._held = self._held, None
            raise error

    def hold(self, error):
        """True when the main thread is in the middle of a line (a long one
        goes out in pieces): `error` is then raised at the line's end. A stop
        outranks a refusal."""
        if self._main_writing and (self._held is None or isinstance(error, KeyboardInterrupt)):
            self._held = error
        return self._main_writing


def clean_json(value):
    """Drops values JSON cannot carry (NaN, infinities) and recurses into containers."""
    if isinstance(value, float):
        return value if math.isfinite(value) else None
    if isinstance(value, dict):
        return {k: v for k, v in ((str(k), clean_json(v)) for k, v in value.items()) if v is not None}
    if isinstance(value, (list, tuple)):
        return [v for v in (clean_json(item) for item in value) if v is not None]
    return value


EVENTS = Events()


class EngineLogger:
    """yt-dlp's logger: its screen messages become "log" events, its warnings
    "warning" events. Errors are logged and remembered; the failure itself is
    reported once, as the "error" event."""

    def __init__(self):
        self.last_error = None

    def debug(self, message):
        text = plain(message)
        if text:
            EVENTS.emit('log', message=text)

    info = debug

    def warning(self, message, *args, **kwargs):
        text = plain(message)
        if text:
            EVENTS.emit('warning', message=text)

    def error(self, message, *args, **kwargs):
        text = plain(message)
        if text:
            self.last_error = text


ANSI = re.compile(r'\x1b\[[0-9;]*[A-Za-z]')


def plain(message):
    return ANSI.sub('', str(message)).strip()


class BackendError(Exception):
    pass


# Set by SIGINT. The engine swallows the interrupt in a few places (live
# streams), so the run checks again before it goes on.
STOPPED = threading.Event()


def on_interrupt(signum, frame):
    STOPPED.set()
    if not EVENTS.hold(KeyboardInterrupt()):
        raise KeyboardInterrupt


def stop_if_asked():
    if STOPPED.is_set():
        raise KeyboardInterrupt


# ---------------------------------------------------------------------------
# Guards against a server that never stops sending, sends more than it
# announced, or hardly sends at all.
#
# Tests shrink two thresholds through the environment; nothing else sets these:
#   TAPEWELL_TEST_RESERVE_BYTES  free space to keep on the work folder's drive
#                                (default: the smaller of 1 GiB and 5 % of the drive)
#   TAPEWELL_TEST_STALL_SECONDS  how long a transfer may bring less than
#                                STALL_BYTES before it is given up (default 60)
# The messages carry no numbers: the app's friendly-error table matches
# fragments such as "401" anywhere in the text.

RESERVE_CAP = 1 << 30
RESERVE_SHARE = 0.05
STALL_BYTES = 1024
STALL_SECONDS = 60.0
GUARD_TICK = 0.5

NO_SPACE = ('There is no space left for this download: the drive of the work folder is nearly full, '
            'and the rest is kept free for the system.')
OVERRUN = 'The server sent more data than it announced, so the download was cut off.'
STALLED = 'The server stopped sending data, so the download was given up.'


class Refused(BaseException):
    """A transfer the guard ended. Not an Exception, so neither the engine nor
    the retries swallow it."""


def setting(name, default):
    try:
        value = float(os.environ[name])
    except (KeyError, ValueError):
        return default
    return value if value >= 0 else default


class Guard:
    """Watches every socket read of the process and, for downloads, the free
    space on the work folder's drive. A background thread decides; the main
    thread is told by SIGUSR1, which interrupts the read it is blocked in."""

    def __init__(self):
        # Reentrant: the signal handler takes it on the main thread, which may hold it already.
        self._lock = threading.RLock()
        self._reading = 0
        self._received = 0
        self._armed = False
        self._verdict = None
        self._delivered = False
        self._work = None
        self._reserve = 0
        self._stall = setting('TAPEWELL_TEST_STALL_SECONDS', STALL_SECONDS)

    def arm(self, work):
        """Starts watching; with `work`, the drive of that folder is kept from filling."""
        try:
            drive = os.statvfs(work) if work is not None else None
        except OSError:
            drive = None  # a drive that cannot say how full it is cannot be watched
        if drive is not None:
            size = drive.f_blocks * drive.f_frsize
            self._reserve = int(setting('TAPEWELL_TEST_RESERVE_BYTES', min(RESERVE_CAP, size * RESERVE_SHARE)))
            self._work = work
        signal.signal(signal.SIGUSR1, on_refusal)
        with self._lock:
            self._armed = True
        threading.Thread(target=self._watch, daemon=True).start()

    def disarm(self):
        with self._lock:
            self._armed = False

    def read_started(self):
        with self._lock:
            self._reading += 1

    def read_ended(self, count):
        with self._lock:
            self._reading -= 1
            self._received += count

    def pending(self):
        """The refusal to raise in the main thread, once; None when there is none."""
        with self._lock:
            if not self._armed or self._verdict is None or self._delivered:
                return None
            self._delivered = True
            return Refused(self._verdict)

    def check(self):
        """Raises a refusal that is due, on the main thread only."""
        if threading.current_thread() is not threading.main_thread():
            return
        error = self.pending()
        if error is not None:
            raise error

    def check_space(self, upcoming):
        """Refuses before the next write of about `upcoming` bytes could cut into the reserve."""
        if self._work is not None and self._free_space() - upcoming < self._reserve:
            self.refuse(NO_SPACE, signal_main=threading.current_thread() is not threading.main_thread())
        self.check()

    def refuse(self, verdict, signal_main=True):
        with self._lock:
            if not self._armed or self._verdict is not None:
                return
            self._verdict = verdict
        if signal_main:
            signal.pthread_kill(threading.main_thread().ident, signal.SIGUSR1)

    def _free_space(self):
        try:
            drive = os.statvfs(self._work)
        except OSError:
            return self._reserve + 1  # a vanished folder is not a full drive
        return drive.f_bavail * drive.f_frsize

    def _watch(self):
        mark, base = time.monotonic(), 0
        while True:
            time.sleep(GUARD_TICK)
            with self._lock:
                if not self._armed or self._verdict is not None:
                    return
                reading, received = self._reading, self._received
            now = time.monotonic()
            # The clock runs only while a read waits; the engine's own pauses
            # and ffmpeg's work do not count.
            if not reading or received - base >= STALL_BYTES:
                mark, base = now, received
            elif now - mark >= self._stall:
                self.refuse(STALLED)
                return
            if self._work is not None and self._free_space() < self._reserve:
                self.refuse(NO_SPACE)
                return


GUARD = Guard()


def on_refusal(signum, frame):
    error = GUARD.pending()
    if error is not None and not EVENTS.hold(error):
        raise error


def watch_transfers():
    """Counts the bytes of every socket read for the guard, and refuses a
    chunked body that outgrows the length its response declared (the length
    then does not bound the body)."""
    original_readinto = socket.SocketIO.readinto

    def readinto(self, buffer):
        GUARD.read_started()
        result = None
        try:
            result = original_readinto(self, buffer)
        finally:
            GUARD.read_ended(result or 0)
        return result

    socket.SocketIO.readinto = readinto

    original_chunk_size = getattr(http.client.HTTPResponse, '_read_next_chunk_size', None)
    if original_chunk_size is None:
        return  # another Python: the free-space guard still bounds the body

    def read_next_chunk_size(self):
        size = original_chunk_size(self)
        declared = self.headers.get('Content-Length') if self.headers else None
        if declared and declared.strip().isdigit():
            self._tapewell_announced = getattr(self, '_tapewell_announced', 0) + size
            if self._tapewell_announced > int(declared):
                raise Refused(OVERRUN)
        return size

    http.client.HTTPResponse._read_next_chunk_size = read_next_chunk_size


# ---------------------------------------------------------------------------
# Engine location (the same selection rules as the application's engine paths)

def put_engine_on_path():
    support = engine_selection.support_folder()
    root = engine_selection.engine_root(support, engine_selection.current_pointer(support))
    if root:
        sys.path.insert(0, root)


# ---------------------------------------------------------------------------
# Arguments


class Arguments(argparse.ArgumentParser):
    def error(self, message):
        raise BackendError(f'Invalid arguments: {message}')


def parse_arguments(argv):
    parser = Arguments(prog='download.py', add_help=False)
    parser.add_argument('--url', required=True)
    parser.add_argument('--mode', required=True, choices=MODES)
    parser.add_argument('--work', required=True)
    parser.add_argument('--ffmpeg', required=True)
    parser.add_argument('--browser', required=True, choices=BROWSERS)
    parser.add_argument('--keep-av1', action='store_true', dest='keep_av1')
    action = parser.add_mutually_exclusive_group()
    action.add_argument('--list', action='store_true')
    action.add_argument('--preview', action='store_true')
    return parser.parse_args(argv)


# ---------------------------------------------------------------------------
# Format choice


def codec_family(codec):
    codec = (codec or '').lower()
    if codec in ('', 'none'):
        return codec or None
    for prefix, family in (('avc', 'h264'), ('h264', 'h264'), ('hev', 'hevc'), ('hvc', 'hevc'), ('h265', 'hevc'),
                           ('hevc', 'hevc'), ('av01', 'av1'), ('av1', 'av1'), ('vp09', 'vp9'), ('vp9', 'vp9'),
                           ('mp4a', 'aac'), ('aac', 'aac'), ('opus', 'opus'), ('vorbis', 'vorbis'),
                           ('mp3', 'mp3')):
        if codec.startswith(prefix):
            return family
    return codec


def has_video(fmt):
    return fmt.get('vcodec') != 'none'


def has_audio(fmt):
    return fmt.get('acodec') != 'none'


def is_audio_only(fmt):
    return fmt.get('vcodec') == 'none' and fmt.get('acodec') != 'none'


def bitrate(fmt, *keys):
    for key in keys:
        value = fmt.get(key)
        if isinstance(value, (int, float)) and value > 0:
            return value
    return 0


def pick_video(formats, limit, keep_av1):
    videos = [(index, f) for index, f in enumerate(formats) if has_video(f)]
    if not videos:
        return None
    if limit is not None:
        fitting = [(i, f) for i, f in videos if (f.get('height') or 0) <= limit]
        if not fitting:
            lowest = min(f.get('height') or 0 for _, f in videos)
            fitting = [(i, f) for i, f in videos if (f.get('height') or 0) == lowest]
        videos = fitting

    def rank(item):
        index, fmt = item
        family = codec_family(fmt.get('vcodec'))
        if keep_av1 and family == 'av1':
            codec = 3
        elif family in ('h264', 'hevc'):
            codec = 2
        elif family is None:
            codec = 1  # unknown: maybe playable as it is
        else:
            codec = 0
        return (fmt.get('height') or 0, codec, bitrate(fmt, 'vbr', 'tbr'), index)

    return max(videos, key=rank)[1]


def pick_audio(formats, prefer_aac):
    audios = [(index, f) for index, f in enumerate(formats) if is_audio_only(f)]
    if not audios:
        return None

    def rank(item):
        index, fmt = item
        aac = 1 if prefer_aac and codec_family(fmt.get('acodec')) == 'aac' else 0
        return (aac, bitrate(fmt, 'abr', 'tbr'), index)

    return max(audios, key=rank)[1]


class FormatChooser:
    """A format selector for yt-dlp: the mode's rules applied to the offered formats."""

    def __init__(self, mode, keep_av1):
        self.mode = mode
        self.keep_av1 = keep_av1
        self.ydl = None

    def __call__(self, ctx):
        formats = ctx.get('formats') or []
        if not formats:
            return
        if self.mode in HEIGHT_LIMITS:
            chosen = self._video(formats)
        else:
            chosen = self._audio(formats)
        if chosen is None:
            yield formats[-1]
        elif len(chosen) == 1:
            yield chosen[0]
        else:
            wanted = '+'.join(f['format_id'] for f in chosen)
            yield from self.ydl.build_format_selector(wanted)(ctx)

    def _video(self, formats):
        video = pick_video(formats, HEIGHT_LIMITS[self.mode], self.keep_av1)
        if video is None:
            audio = pick_audio(formats, prefer_aac=True)
            return [audio] if audio else None
        if video.get('acodec') == 'none':
            audio = pick_audio(formats, prefer_aac=True)
            if audio is not None and audio.get('format_id') and video.get('format_id'):
                return [video, audio]
        return [video]

    def _audio(self, formats):
        audio = pick_audio(formats, prefer_aac=self.mode == 'm4a')
        if audio is not None:
            return [audio]
        # Only formats with video: the one with the best sound, the smallest picture.
        candidates = [(i, f) for i, f in enumerate(formats) if has_audio(f)]
        if not candidates:
            return None
        return [max(candidates, key=lambda item: (bitrate(item[1], 'abr'), -(item[1].get('height') or 0),
                                                  item[0]))[1]]


# ---------------------------------------------------------------------------
# ffmpeg helpers


def ffprobe_path(ffmpeg):
    beside = os.path.join(os.path.dirname(ffmpeg), 'ffprobe')
    if os.access(beside, os.X_OK):
        return beside
    return shutil.which('ffprobe')


def probe(ffmpeg, path):
    tool = ffprobe_path(ffmpeg)
    if not tool:
        raise BackendError('ffprobe was not found beside ffmpeg')
    result = subprocess.run(
        [tool, '-v', 'error', '-print_format', 'json', '-show_streams', '-show_format', path],
        stdin=subprocess.DEVNULL, capture_output=True, check=False)
    if result.returncode != 0:
        raise BackendError('Could not read the downloaded file: ' + result.stderr.decode('utf-8', 'replace').strip())
    return json.loads(result.stdout.decode('utf-8', 'replace') or '{}')


def first_stream(info, kind):
    return next((s for s in info.get('streams', []) if s.get('codec_type') == kind
                 and not (s.get('disposition') or {}).get('attached_pic')), None)


def listed_encoders(ffmpeg):
    result = subprocess.run([ffmpeg, '-hide_banner', '-encoders'], stdin=subprocess.DEVNULL, capture_output=True,
                            check=False)
    names = set()
    for line in result.stdout.decode('utf-8', 'replace').splitlines():
        parts = line.split()
        if len(parts) >= 2 and len(parts[0]) == 6:
            names.add(parts[1])
    return names


def hevc_encoders(ffmpeg, ten_bit):
    """(name, input options, output options) to try in order: the platform's
    hardware encoder, then libx265."""
    available = listed_encoders(ffmpeg)
    choices = []
    if sys.platform == 'darwin' and 'hevc_videotoolbox' in available:
        choices.append(('hevc_videotoolbox', [],
                        ['-c:v', 'hevc_videotoolbox', '-q:v', '65', '-pix_fmt', 'p010le' if ten_bit else 'yuv420p']))
    device = '/dev/dri/renderD128'
    if sys.platform.startswith('linux') and 'hevc_vaapi' in available and os.path.exists(device):
        surface = 'p010' if ten_bit else 'nv12'
        choices.append(('hevc_vaapi', ['-vaapi_device', device],
                        ['-vf', f'format={surface},hwupload', '-c:v', 'hevc_vaapi', '-qp', '24']))
    choices.append(('libx265', [],
                    ['-c:v', 'libx265', '-preset', 'fast', '-crf', '22', '-pix_fmt',
                     'yuv420p10le' if ten_bit else 'yuv420p', '-x265-params', 'log-level=error']))
    return choices


def run_ffmpeg(ffmpeg, arguments, duration, on_progress):
    """Runs ffmpeg with -progress on a pipe; calls on_progress(fraction) as it reports."""
    command = [ffmpeg, '-hide_banner', '-nostdin', '-loglevel', 'error', '-y',
               '-progress', 'pipe:1', '-stats_period', '0.5'] + arguments
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    errors = deque(maxlen=20)

    def collect():
        for line in process.stderr:
            text = line.decode('utf-8', 'replace').strip()
            if text:
                errors.append(text)

    collector = threading.Thread(target=collect, daemon=True)
    collector.start()
    try:
        for raw in process.stdout:
            key, _, value = raw.decode('utf-8', 'replace').strip().partition('=')
            if key == 'out_time_us' and duration:
                try:
                    seconds = int(value) / 1_000_000
                except ValueError:
                    continue
                on_progress(max(0.0, min(1.0, seconds / duration)))
        status = process.wait()
    except BaseException:
        process.kill()
        process.wait()
        raise
    collector.join(timeout=2)
    return status, '\n'.join(errors)


def convert_to_mp4(ffmpeg, source, keep_av1):
    """Makes the finished MP4 from the downloaded file: copies H.264, HEVC (and
    AV1 when kept), converts any other video to HEVC; audio ends as AAC.
    A source without a picture gives its sound as AAC in an M4A."""
    info = probe(ffmpeg, source)
    video = first_stream(info, 'video')
    audio = first_stream(info, 'audio')
    if video is None and audio is None:
        raise BackendError('The downloaded file has neither picture nor sound.')
    vcodec = (video.get('codec_name') or '').lower() if video else None
    acodec = (audio.get('codec_name') or '').lower() if audio else None
    copy_video = video is None or vcodec in ('h264', 'hevc') or (keep_av1 and vcodec == 'av1')
    copy_audio = audio is None or acodec == 'aac'
    stem, extension = os.path.splitext(source)
    target = stem + ('.mp4' if video else '.m4a')
    fmt_name = info.get('format', {}).get('format_name', '')
    tagged = vcodec != 'hevc' or video.get('codec_tag_string') == 'hvc1'
    if copy_video and copy_audio and extension.lower() == os.path.splitext(target)[1] and 'mp4' in fmt_name \
            and tagged:
        return source

    try:
        duration = float(info.get('format', {}).get('duration') or (video or audio).get('duration') or 0)
    except ValueError:
        duration = 0
    audio_arguments = []
    if audio is not None:
        audio_arguments = ['-map', '0:a:0', '-c:a', 'copy'] if copy_audio else \
            ['-map', '0:a:0', '-c:a', 'aac', '-b:a', f'{VIDEO_AUDIO_BITRATE}k']
    output = stem + '.converting.mp4'
    common_tail = audio_arguments + ['-movflags', '+faststart', '-f', 'mp4', output]

    if copy_video:
        EVENTS.emit('processing', message='Preparing the MP4…')
        arguments = ['-i', source] + (['-map', '0:v:0', '-c:v', 'copy'] if video else [])
        if vcodec == 'hevc':
            arguments += ['-tag:v', 'hvc1']
        status, errors = run_ffmpeg(ffmpeg, arguments + common_tail, duration, lambda fraction: None)
        if status != 0:
            raise BackendError('ffmpeg could not write the MP4: ' + errors)
    else:
        ten_bit = '10' in (video.get('pix_fmt') or '')
        last_errors = ''
        for name, before_input, encoder in hevc_encoders(ffmpeg, ten_bit):
            message = f'Converting {vcodec.upper() or "the video"} to HEVC…'
            EVENTS.emit('converting', message=message, progress=0.0)
            arguments = before_input + ['-i', source, '-map', '0:v:0'] + encoder + ['-tag:v', 'hvc1']
            status, last_errors = run_ffmpeg(
                ffmpeg, arguments + common_tail, duration,
                lambda fraction, text=message: EVENTS.emit('converting', message=text, progress=fraction))
            if status == 0:
                EVENTS.emit('converting', message=message, progress=1.0)
                break
            EVENTS.emit('log', message=f'{name} failed: {last_errors}')
        else:
            raise BackendError('ffmpeg could not convert the video to HEVC: ' + last_errors)

    os.replace(output, target)
    if os.path.abspath(target) != os.path.abspath(source):
        try:
            os.remove(source)
        except OSError:
            pass
    return target


# ---------------------------------------------------------------------------
# The engine runs


def thumbnail_urls(info):
    """Candidate pictures, best first; the engine lists them worst first."""
    thumbnails = [t for t in (info.get('thumbnails') or []) if isinstance(t, dict) and t.get('url')]

    def rank(item):
        index, thumb = item
        preference = number(thumb.get('preference'))
        return (-1 if preference is None else preference, number(thumb.get('width')) or -1,
                number(thumb.get('height')) or -1, index)

    # Flat playlist entries come unsorted; ties keep the engine's own order.
    urls = [thumb['url'] for _, thumb in sorted(enumerate(thumbnails), key=rank, reverse=True)]
    if isinstance(info.get('thumbnail'), str) and info['thumbnail'] not in urls:
        urls.insert(0, info['thumbnail'])
    unique = []
    for url in urls:
        if isinstance(url, str) and url not in unique:
            unique.append(url)
    return unique


def creator_of(info):
    for key in ('uploader', 'channel', 'creator', 'artist', 'uploader_id', 'channel_id'):
        value = info.get(key)
        if isinstance(value, str) and value.strip():
            return value.strip()
    return None


def site_of(info, url):
    key = info.get('extractor_key') or info.get('ie_key')
    if isinstance(key, str) and key and key.lower() not in ('generic', 'html5mediaembed'):
        return key
    domain = info.get('webpage_url_domain')
    if isinstance(domain, str) and domain:
        return domain
    from urllib.parse import urlparse
    return urlparse(url).hostname or 'Web'


def number(value):
    return value if isinstance(value, (int, float)) and not isinstance(value, bool) else None


def integer(value):
    value = number(value)
    return int(value) if value is not None and math.isfinite(value) else None


def video_height(info):
    heights = [integer(f.get('height')) for f in (info.get('formats') or []) if has_video(f)]
    heights = [h for h in heights if h]
    if heights:
        return max(heights)
    return integer(info.get('height'))


class Backend:
    def __init__(self, options):
        self.options = options
        self.work = os.path.abspath(options.work)
        self.logger = EngineLogger()
        self.finished_files = []
        self.last_step = None
        self.last_progress = 0.0
        self.last_downloaded = 0

    def base_params(self):
        scratch = os.path.join(self.work, 'tmp')
        params = {
            'logger': self.logger,
            'quiet': True,
            'no_warnings': False,
            'noprogress': True,
            'color': 'no_color',
            'ffmpeg_location': self.options.ffmpeg,
            'paths': {'home': self.work, 'temp': self.work},
            'outtmpl': {'default': '%(readable_name)s.%(ext)s'},
            'cachedir': False,
            'noplaylist': True,
            'nopart': False,
            'overwrites': True,
            'updatetime': False,
            'socket_timeout': 30,
            'retries': 3,
            'fragment_retries': 3,
            'call_home': False,
        }
        os.makedirs(scratch, exist_ok=True)
        tempfile.tempdir = scratch
        if self.options.browser != 'none':
            params['cookiesfrombrowser'] = (self.options.browser, None, None, None)
        return params

    def engine(self, params):
        import yt_dlp
        return yt_dlp.YoutubeDL(params)

    def with_retries(self, action):
        import yt_dlp
        for attempt in range(1, ATTEMPTS + 1):
            try:
                return action()
            except yt_dlp.utils.DownloadError as error:
                message = plain(error.msg if getattr(error, 'msg', None) else error) or self.logger.last_error
                if attempt < ATTEMPTS and refused(error, message):
                    EVENTS.emit('log', message=message)
                    EVENTS.emit('retry', attempt=attempt + 1, attempts=ATTEMPTS,
                                message=f'The website refused the download; trying again '
                                        f'({attempt + 1} of {ATTEMPTS})…')
                    time.sleep(attempt)
                    continue
                raise BackendError(message or 'The download failed.') from None

    # --- --preview

    def preview(self):
        params = self.base_params()
        params.update({'skip_download': True, 'extract_flat': 'in_playlist', 'ignore_no_formats_error': True,
                       'format': lambda ctx: iter((ctx.get('formats') or [])[-1:])})
        with self.engine(params) as ydl:
            info = self.with_retries(lambda: ydl.extract_info(self.options.url, download=False))
        if not info:
            raise BackendError('The link returned no information.')
        payload = {}
        if info.get('_type') == 'playlist':
            entries = [e for e in (info.get('entries') or []) if isinstance(e, dict)]
            first = entries[0] if entries else {}
            title = info.get('title') or first.get('title')
            own = thumbnail_urls(info)
            payload.update({
                'creator': creator_of(info) or creator_of(first),
                'duration': number(first.get('duration')),
                'thumbnails': own + [url for url in thumbnail_urls(first) if url not in own],
                'playlistTitle': info.get('title'),
                'playlistCount': integer(info.get('playlist_count')) or len(entries),
            })
        else:
            title = info.get('title')
            payload.update({
                'creator': creator_of(info),
                'duration': number(info.get('duration')),
                'height': video_height(info),
                'thumbnails': thumbnail_urls(info),
            })
        site = site_of(info, self.options.url)
        payload['title'] = str(title or info.get('id') or self.options.url)
        payload['site'] = site
        if not payload.get('creator'):
            payload['creator'] = site
        EVENTS.emit('preview', **payload)

    # --- --list

    def listing(self):
        params = self.base_params()
        params.update({'skip_download': True, 'extract_flat': 'in_playlist', 'noplaylist': False,
                       'ignore_no_formats_error': True,
                       'format': lambda ctx: iter((ctx.get('formats') or [])[-1:])})
        with self.engine(params) as ydl:
            info = self.with_retries(lambda: ydl.extract_info(self.options.url, download=False))
        if not info:
            raise BackendError('The link returned no information.')
        from yt_dlp.utils import unsmuggle_url
        if info.get('_type') == 'playlist':
            entries = []
            for entry in info.get('entries') or []:
                if not isinstance(entry, dict):
                    continue
                url = entry.get('webpage_url') or entry.get('url') or entry.get('original_url')
                if not isinstance(url, str) or not url:
                    continue
                url = unsmuggle_url(url)[0]
                if not re.match(r'^https?://', url, re.I) and entry.get('ie_key'):
                    continue  # a bare id that only its extractor understands
                entries.append(self.entry(entry, url))
            title = info.get('title') or info.get('id') or self.options.url
        else:
            url = info.get('webpage_url') or info.get('original_url') or self.options.url
            entries = [self.entry(info, url)]
            title = info.get('title') or self.options.url
        EVENTS.emit('playlist', title=str(title), entries=entries)

    @staticmethod
    def entry(info, url):
        thumbs = thumbnail_urls(info)
        return {
            'url': url,
            'title': str(info.get('title') or info.get('id') or url),
            'creator': creator_of(info),
            'duration': number(info.get('duration')),
            'thumbnail': thumbs[0] if thumbs else None,
        }

    # --- downloads

    def download(self):
        mode = self.options.mode
        chooser = FormatChooser(mode, self.options.keep_av1)
        params = self.base_params()
        params.update({
            'format': chooser,
            'playlist_items': '1',
            'progress_hooks': [self.on_progress],
            'postprocessor_hooks': [self.on_postprocessor],
            'post_hooks': [self.on_finished_file],
            'match_filter': self.on_extracted,
            'keepvideo': False,
        })
        if mode in ('audio', 'mp3', 'm4a'):
            codec, quality = {'audio': ('best', None), 'mp3': ('mp3', '0'), 'm4a': ('m4a', str(M4A_BITRATE))}[mode]
            params['postprocessors'] = [{'key': 'FFmpegExtractAudio', 'preferredcodec': codec,
                                         'preferredquality': quality}]
        from yt_dlp.postprocessor import PostProcessor
        from yt_dlp.utils import sanitize_filename

        class ReadableNamePP(PostProcessor):
            def run(self, info):
                # Sanitized before it is cut: the engine widens characters
                # such as ":" to three bytes, which could overrun the limit.
                name = sanitize_filename(readable_name(info))
                name = name.encode('utf-8')[:NAME_BYTES].decode('utf-8', 'ignore').rstrip()
                info['readable_name'] = name or 'Download'
                return [], info

        with self.engine(params) as ydl:
            chooser.ydl = ydl
            ydl.add_post_processor(ReadableNamePP(), when='pre_process')
            self.with_retries(lambda: ydl.download([self.options.url]))
        stop_if_asked()
        GUARD.check()
        if not self.finished_files:
            raise BackendError('The engine reported no finished file.')
        path = self.finished_files[-1]
        if mode in HEIGHT_LIMITS:
            path = convert_to_mp4(self.options.ffmpeg, path, self.options.keep_av1)
        path = os.path.abspath(path)
        if not inside(path, self.work) or not os.path.isfile(path):
            raise BackendError(f'The finished file is missing from the work folder: {path}')
        EVENTS.emit('file', path=path)

    @staticmethod
    def on_extracted(info, *, incomplete=False):
        # Called once the link's information is known, before any transfer.
        if not incomplete and info.get('_type', 'video') == 'video' and info.get('title'):
            EVENTS.title = str(info['title'])
        return None

    def on_progress(self, status):
        stop_if_asked()
        if status.get('status') == 'downloading':
            downloaded = number(status.get('downloaded_bytes')) or 0
            GUARD.check_space(max(downloaded - self.last_downloaded, 0))
            self.last_downloaded = downloaded
        GUARD.check()
        info = status.get('info_dict') or {}
        if info.get('title'):
            EVENTS.title = str(info['title'])
        height = integer(info.get('height')) if has_video(info) else None
        if status.get('status') == 'downloading':
            now = time.monotonic()
            if now - self.last_progress < 0.2:
                return
            self.last_progress = now
            total = number(status.get('total_bytes')) or number(status.get('total_bytes_estimate'))
            EVENTS.emit('progress', status='downloading', downloaded=number(status.get('downloaded_bytes')),
                        total=total, speed=number(status.get('speed')), eta=number(status.get('eta')),
                        height=height)
        else:
            self.last_progress = 0.0
            EVENTS.emit('progress', status=str(status.get('status') or 'finished'),
                        downloaded=number(status.get('downloaded_bytes')),
                        total=number(status.get('total_bytes')), height=height)

    def on_postprocessor(self, status):
        stop_if_asked()
        GUARD.check()
        info = status.get('info_dict') or {}
        if info.get('title'):
            EVENTS.title = str(info['title'])
        name = status.get('postprocessor') or ''
        if status.get('status') != 'started' or name in ('MoveFiles', 'MoveFilesAfterDownload', 'ReadableName'):
            return
        # The engine may call a hook twice for one step.
        step = (name, info.get('filepath'))
        if step != self.last_step:
            self.last_step = step
            EVENTS.emit('processing', message=f'{name} started')

    def on_finished_file(self, path):
        self.finished_files.append(path)


# Room for the engine's and the conversion's suffixes within 255 bytes.
NAME_BYTES = 180

# Controls that could hide or reorder what a file name shows.
INVISIBLE = frozenset('\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069')


def readable_name(info):
    """The finished file's name without extension: the title, visible and one
    path component. The engine's own sanitizing still applies on top."""
    for candidate in (info.get('title'), info.get('id')):
        if candidate is None:
            continue
        text = ''.join(' ' if ch.isspace() else ch for ch in str(candidate)
                       if ch.isspace() or (ch not in INVISIBLE and unicodedata.category(ch) not in ('Cc', 'Cs')))
        text = ' '.join(text.replace('/', '\u29f8').replace('\\', '\u29f9').split())
        # A leading dot would hide the file, a leading hyphen reads as an option.
        text = text.lstrip('.-').strip()
        if text:
            return text
    return 'Download'


def refused(error, message):
    cause = getattr(error, 'exc_info', None)
    cause = cause[1] if cause else None
    for candidate in (cause, getattr(cause, 'cause', None), getattr(cause, 'orig_msg', None)):
        if getattr(candidate, 'code', None) == 403 or getattr(candidate, 'status', None) == 403:
            return True
    return bool(re.search(r'HTTP Error 403\b', message or ''))


def inside(path, folder):
    path = os.path.realpath(path)
    folder = os.path.realpath(folder)
    return os.path.commonpath([path, folder]) == folder and path != folder


# ---------------------------------------------------------------------------


def main(argv):
    signal.signal(signal.SIGINT, on_interrupt)
    EVENTS.capture_stray_output()
    try:
        options = parse_arguments(argv)
        os.makedirs(options.work, exist_ok=True)
        put_engine_on_path()
        watch_transfers()
        # Previews and listings write next to nothing: only downloads keep the reserve.
        GUARD.arm(None if options.preview or options.list else options.work)
        try:
            backend = Backend(options)
            if options.preview:
                backend.preview()
            elif options.list:
                backend.listing()
            else:
                backend.download()
            stop_if_asked()
            GUARD.check()
        finally:
            GUARD.disarm()
        status = 0
    except KeyboardInterrupt:
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        EVENTS.emit('log', message='Stopped.')
        status = INTERRUPTED
    except Refused as refusal:
        EVENTS.emit('error', message=str(refusal))
        status = 1
    except BackendError as error:
        EVENTS.emit('error', message=str(error))
        status = 1
    except Exception as error:  # anything the engine did not turn into its own error
        EVENTS.emit('error', message=f'{type(error).__name__}: {error}')
        status = 1
    if status == INTERRUPTED:
        # No waiting for threads or children: the group got the same signal.
        os._exit(INTERRUPTED)
    EVENTS.finish()
    return status


if __name__ == '__main__':
    try:
        code = main(sys.argv[1:])
    except KeyboardInterrupt:
        os._exit(INTERRUPTED)
    sys.stdout.flush()
    os._exit(code)
