#!/usr/bin/env python3
"""Compares how two builds of rtf-tool read and write back the same files.

    compare_readings.py make  OUT SEED_DIR...   seeds plus mutated copies into OUT
    compare_readings.py store TOOL INPUTS CACHE  TOOL's dump, lost and roundtrip of each input
    compare_readings.py check TOOL INPUTS CACHE  the same from TOOL, compared with CACHE

The mutations are made from the seeds deterministically (byte flips, a group
cut out, a control word doubled, the file cut short, bytes moved), so a later
run checks the same inputs. Used when the RTF code is reorganised and its
behaviour must stay as it was.
"""
import concurrent.futures
import hashlib
import os
import random
import re
import subprocess
import sys
import tempfile

MUTATIONS = 2000
JOBS = 4


def seeds(dirs):
    found = []
    for d in dirs:
        for root, _, files in os.walk(d):
            for name in sorted(files):
                if name.lower().endswith(".rtf") or "corpus" in root:
                    found.append(os.path.join(root, name))
    return sorted(set(found))


def mutate(data, rng):
    kind = rng.randrange(6)
    if not data:
        return data
    if kind == 0:  # byte flips
        b = bytearray(data)
        for _ in range(rng.randint(1, 8)):
            b[rng.randrange(len(b))] = rng.randrange(256)
        return bytes(b)
    if kind == 1:  # a group cut out
        opens = [m.start() for m in re.finditer(rb"\{", data)]
        if opens:
            start = rng.choice(opens)
            depth = 0
            for i in range(start, len(data)):
                if data[i] == 0x7B:
                    depth += 1
                elif data[i] == 0x7D:
                    depth -= 1
                    if depth == 0:
                        return data[:start] + data[i + 1:]
            return data[:start]
    if kind == 2:  # a control word doubled
        words = list(re.finditer(rb"\\[a-z]+-?[0-9]* ?", data))
        if words:
            m = rng.choice(words)
            return data[:m.end()] + m.group(0) * rng.randint(1, 3) + data[m.end():]
    if kind == 3:  # cut short
        return data[:rng.randrange(len(data))]
    if kind == 4:  # a span moved elsewhere
        a = rng.randrange(len(data))
        span = data[a:a + rng.randint(1, 64)]
        at = rng.randrange(len(data))
        return data[:at] + span + data[at:]
    # a brace or backslash put in or taken out
    at = rng.randrange(len(data))
    if rng.random() < 0.5:
        return data[:at] + rng.choice([b"{", b"}", b"\\", b"\\*", b"\\'"]) + data[at:]
    return data[:at] + data[at + 1:]


def make(out, dirs):
    os.makedirs(out, exist_ok=True)
    files = seeds(dirs)
    blobs = []
    for i, path in enumerate(files):
        with open(path, "rb") as f:
            blobs.append(f.read())
        with open(os.path.join(out, "seed%04d.rtf" % i), "wb") as f:
            f.write(blobs[-1])
    rng = random.Random(17)
    for i in range(MUTATIONS):
        data = rng.choice(blobs)
        for _ in range(rng.randint(1, 3)):
            data = mutate(data, rng)
        with open(os.path.join(out, "mut%04d.rtf" % i), "wb") as f:
            f.write(data)
    print("%d seeds, %d mutations in %s" % (len(files), MUTATIONS, out))


def run(tool, path):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    result = []
    for command in ("dump", "lost"):
        p = subprocess.run([tool, command, path], capture_output=True, env=env, timeout=120)
        result.append(b"%s rc=%d\n" % (command.encode(), p.returncode) + p.stdout)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.rtf")
        p = subprocess.run([tool, "roundtrip", path, out], capture_output=True, env=env, timeout=120)
        written = open(out, "rb").read() if os.path.exists(out) else b""
        result.append(b"roundtrip rc=%d\n" % p.returncode + written)
    return b"\n".join(result)


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3:])
        return 0
    if len(sys.argv) != 5 or sys.argv[1] not in ("store", "check"):
        print(__doc__)
        return 2
    mode, tool, inputs, cache = sys.argv[1:]
    os.makedirs(cache, exist_ok=True)
    names = sorted(os.listdir(inputs))
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        results = pool.map(lambda n: (n, run(tool, os.path.join(inputs, n))), names)
        differ = []
        for name, result in results:
            kept = os.path.join(cache, name + ".out")
            if mode == "store":
                with open(kept, "wb") as f:
                    f.write(result)
            elif open(kept, "rb").read() != result:
                differ.append(name)
                with open(os.path.join(cache, name + ".new"), "wb") as f:
                    f.write(result)
    if mode == "store":
        print("stored %d readings" % len(names))
        return 0
    for name in differ:
        print("DIFFERS", name)
    print("%d inputs, %d differ" % (len(names), len(differ)))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
