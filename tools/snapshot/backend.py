"""Stand-in for download.py that the snapshot tool runs: each link's query
names what the run does, so every scene is reached through the stores' own
operations.

    http://127.0.0.1:9/clip?run=progress&title=Harbour+at+dawn

Lookups (--preview) answer with the title, creator and site of the query,
or hold when run=loading. Downloads, by run:
    progress  one progress event at 45 % and then hold
    fail      a few log lines and an error, exit 1
    save      progress to 100 %, write the file, exit 0
    anything else holds (a queued item that never gets its turn here)
Listings (--list) name count=N entries, each of which holds.
A held run waits for SIGINT or SIGTERM and exits 130.
"""

import json
import os
import signal
import sys
import time
import urllib.parse


def option(args, name):
    if name in args:
        index = args.index(name)
        if index + 1 < len(args):
            return args[index + 1]
    return None


def emit(**event):
    print(json.dumps(event), flush=True)


def hold():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(130))
    try:
        while True:
            time.sleep(0.2)
    except KeyboardInterrupt:
        sys.exit(130)


def main():
    args = sys.argv[1:]
    url = option(args, "--url") or ""
    work = option(args, "--work") or ""
    query = {key: values[0] for key, values in urllib.parse.parse_qs(urllib.parse.urlsplit(url).query).items()}
    run = query.get("run", "")
    title = query.get("title", "Harbour at dawn")

    if "--preview" in args:
        if run == "loading":
            hold()
        thumbnails = [query["thumb"]] if "thumb" in query else []
        emit(event="preview", title=title, creator=query.get("creator", "Tide Studio"),
             site=query.get("site", "Loopback"), duration=float(query.get("duration", "754")),
             thumbnails=thumbnails)
        return 0

    if "--list" in args:
        # count=N lists N entries that hold when their turn comes.
        entries = [{"url": "https://video.example/watch?v=r%d&run=wait" % number,
                    "title": "%s %d" % (title, number), "creator": "Tide Studio",
                    "duration": 60 + (number * 37) % 3700}
                   for number in range(1, int(query.get("count", "0")) + 1)]
        emit(event="playlist", title=title, entries=entries)
        return 0

    if run == "progress":
        total = 268_435_456
        emit(event="progress", status="downloading", downloaded=total * 0.45, total=total,
             speed=4_200_000, eta=36, height=1080, title=title)
        hold()
    elif run == "fail":
        emit(event="log", message="[generic] Extracting URL: " + url)
        emit(event="log", message="[generic] clip: Downloading webpage")
        emit(event="error", message="ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found")
        return 1
    elif run == "save":
        total = 52_428_800
        emit(event="progress", status="downloading", downloaded=total, total=total, speed=6_000_000, eta=0,
             height=1080, title=title)
        target = os.path.join(work, title + ".mp4")
        with open(target, "wb") as handle:
            handle.write(b"\0" * 4096)
        emit(event="file", path=target)
        return 0
    hold()
    return 0


if __name__ == "__main__":
    sys.exit(main())
