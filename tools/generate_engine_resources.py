"""Writes platforms.json and engine-versions.json for the resources folder.

Run with the interpreter the runtime uses, so both files describe the yt_dlp
that the backend script will import:

    python3 generate_engine_resources.py OUTPUT_FOLDER
"""

import json
import os
import sys
import tempfile


def extractor_records(extractor_module):
    records = []
    seen = set()
    for ie in extractor_module.gen_extractor_classes():
        key = ie.ie_key()
        if key in seen:
            continue
        seen.add(key)
        description = ie.IE_DESC if isinstance(ie.IE_DESC, str) else ''
        records.append({
            'id': key,
            'name': str(ie.IE_NAME),
            'description': description,
            'working': bool(ie.working()),
        })
    return records


def write_atomically(path, document):
    folder = os.path.dirname(path)
    fd, temporary = tempfile.mkstemp(dir=folder, prefix='.', suffix='.json')
    try:
        with os.fdopen(fd, 'w', encoding='utf-8') as stream:
            json.dump(document, stream, ensure_ascii=False, separators=(',', ':'))
            stream.write('\n')
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(argv):
    if len(argv) != 2:
        print(f'usage: {argv[0]} OUTPUT_FOLDER', file=sys.stderr)
        return 2
    output = argv[1]
    os.makedirs(output, exist_ok=True)

    import yt_dlp.extractor
    from yt_dlp.version import __version__ as version

    write_atomically(os.path.join(output, 'platforms.json'), {
        'engineVersion': version,
        'extractors': extractor_records(yt_dlp.extractor),
    })
    write_atomically(os.path.join(output, 'engine-versions.json'), {'yt-dlp': {'version': version}})
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
