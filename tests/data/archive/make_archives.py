#!/usr/bin/env python3
"""Makes configuration archives with Python's zipfile, another zip writer
than the program's, for the archive reader's tests. The files are committed;
Python 3 is not a build dependency."""
import base64
import hashlib
import json
import os
import struct
import zipfile

os.chdir(os.path.dirname(os.path.abspath(__file__)))


def wave(samples):
    fmt = struct.pack("<HHIIHHH", 1, 1, 16000, 32000, 2, 16, 0)
    return (b"RIFF" + struct.pack("<I", 38 + len(samples)) + b"WAVEfmt " + struct.pack("<I", 18) + fmt +
            b"data" + struct.pack("<I", len(samples)) + samples)


def entry_name(data):
    digest = hashlib.sha256(data).digest()[:20]
    return base64.b64encode(digest).decode().replace("/", "-").replace("+", "_").replace("=", "") + ".wav"


def config(messages):
    rows = [{"Name": name, "Filename": entry_name(data)} for name, data in messages]
    return json.dumps({"Messages": rows}, indent="\t").encode()


tone = wave(b"\x01\x02" * 16)
chime = wave(b"\x03\x04" * 8)
messages = [("Evacuate", tone), ("Alert", tone), ("Chime", chime)]

for name, method in (("python_deflated.zk46", zipfile.ZIP_DEFLATED), ("python_stored.zk46", zipfile.ZIP_STORED)):
    with zipfile.ZipFile(name, "w", method) as z:
        z.writestr("config,1.json", config(messages))
        z.writestr(entry_name(tone), tone)
        z.writestr(entry_name(chime), chime)
        z.comment = b"ZK46"

# Two versions, as a panel may return: the higher one is read.
with zipfile.ZipFile("python_versions.zk46", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("config,1.json", config([("Old", tone)]))
    z.writestr("config,3.json", config([("New", chime)]))
    z.writestr("volumes,3.bin", bytes([0xC9, 0x00, 0x0B]))
    z.writestr(entry_name(chime), chime)
    z.comment = b"ZK46"
