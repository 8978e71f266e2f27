#!/usr/bin/env python3
"""Makes varied Czech RTF documents with LibreOffice, AbiWord and pandoc.

Writes the source documents (flat ODT, HTML, Markdown, AbiWord) into
OUT/src, converts them into OUT/*.rtf and lists every file with its
producer, route and features in OUT/MANIFEST.tsv. One seed gives the same
sources every time; what the converters make of them is theirs.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from content import FEATURES, logo_png, make_document  # noqa: E402
from fodt_writer import write_fodt  # noqa: E402
from light_writers import AbwWriter, HtmlWriter, MarkdownWriter  # noqa: E402

# route -> (how many documents at scale 1, source format)
ROUTES = [
    ("lo-fodt", 90, "fodt"),         # LibreOffice's own RTF
    ("lo-viadoc", 15, "fodt"),       # LibreOffice: Word 97 and back, then RTF
    ("lo-viadocx", 15, "fodt"),      # LibreOffice: DOCX and back, then RTF
    ("abiword-html", 35, "html"),
    ("abiword-abw", 20, "abw"),
    ("abiword-odt", 15, "fodt"),     # ODT made by LibreOffice, read by AbiWord
    ("pandoc-md", 45, "md"),
    ("pandoc-html", 15, "html"),
    ("pandoc-docx", 15, "fodt"),     # DOCX made by LibreOffice, read by pandoc
]
NO_FINAL_PAR = 6   # copies whose last paragraph loses its paragraph mark
TIMEOUT = 180

# --per-feature: one document for each feature, made by LibreOffice and by
# AbiWord from LibreOffice's ODT. A document is kept only when its flat ODT
# shows the feature (the content is drawn at random), so each one has it.
PER_FEATURE_ROUTES = [("lo-fodt", "fodt"), ("abiword-odt", "fodt")]
FEATURE_NEEDS = {"toc": ["headings"], "xref": ["headings", "bookmarks"],
                 "bookmarks": ["headings"], "list-in-cell": ["borders"]}
FEATURE_KIND = {"letterhead": "dopis", "comments": "zapis", "tracked-changes": "zapis",
                "numbered-headings": "zprava", "list-in-cell": "zivotopis"}
FEATURE_SHOWS = {
    "letterhead": r"<table:table-cell[^>]*>(?:(?!</table:table-cell>).)*<draw:image",
    "numbered-headings": r"<text:h ", "headings": r"<text:h ",
    "lists": r"<text:list ", "nested-lists": r"</text:p><text:list>",
    "list-in-cell": r"<table:table-cell[^>]*>(?:(?!</table:table-cell>).)*<text:list",
    "footnotes": r'text:note-class="footnote"', "endnotes": r'text:note-class="endnote"',
    "header-footer": r"<style:header>", "comments": r"<office:annotation>",
    "tracked-changes": r"<text:tracked-changes", "sections": r"<text:section ",
    "page-columns": r'fo:column-count="2"', "textbox": r"<draw:text-box",
    "fields": r"<text:(date|page-number|page-count|title|initial-creator)",
    "mailmerge": r"<text:database-display", "hyperlinks": r"<text:a ",
    "xref": r"<text:bookmark-ref", "bookmarks": r"<text:bookmark-start",
    "toc": r"<text:table-of-content ", "merged-cells": r"table:number-(columns|rows)-spanned",
    "image": r"<draw:image", "landscape": r'style:print-orientation="landscape"',
}


def version_tag(cmd, pattern, prefix):
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    m = re.search(pattern, out)
    return prefix + "".join(m.groups()) if m else prefix


def check_tools():
    missing = [t for t in ("soffice", "abiword", "pandoc") if not shutil.which(t)]
    if missing:
        sys.exit("make.sh: missing program(s): %s" % ", ".join(missing))
    return {
        "lo": version_tag(["soffice", "--version"], r"LibreOffice (\d+)\.(\d+)", "lo"),
        "abiword": version_tag(["abiword", "--version"], r"(\d+)\.(\d+)\.(\d+)", "abiword"),
        "pandoc": version_tag(["pandoc", "--version"], r"pandoc (\d+)\.(\d+)", "pandoc"),
    }


def run(cmd, env=None, cwd=None):
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, errors="replace",
                           timeout=TIMEOUT, env=env, cwd=cwd)
        return p.returncode, p.stdout + p.stderr
    except subprocess.TimeoutExpired:
        return -1, "timeout: %s" % " ".join(cmd[:3])


def soffice_batches(files, target, outdir, jobs, profiles):
    """Converts files with LibreOffice, one soffice per worker, each with its own profile."""
    if not files:
        return
    os.makedirs(outdir, exist_ok=True)
    chunks = [files[k::jobs] for k in range(jobs) if files[k::jobs]]

    def work(k):
        cmd = ["soffice", "-env:UserInstallation=file://%s" % profiles[k], "--headless",
               "--norestore", "--convert-to", target, "--outdir", outdir] + chunks[k]
        return run(cmd)

    with concurrent.futures.ThreadPoolExecutor(len(chunks)) as pool:
        for code, log in pool.map(work, range(len(chunks))):
            if code != 0:
                print(log, file=sys.stderr)


def parallel(jobs, calls):
    failures = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for (code, log), cmd in zip(pool.map(lambda c: run(*c), calls), calls):
            if code != 0:
                failures.append("%s: %s" % (cmd[0][-1], log.strip()[-300:]))
    for f in failures:
        print(f, file=sys.stderr)


def write_source(doc, path, fmt):
    if fmt == "fodt":
        write_fodt(doc, path)
        return
    text = {"html": lambda: HtmlWriter(doc, "logo.png").render(),
            "md": lambda: MarkdownWriter(doc, "logo.png").render(),
            "abw": lambda: AbwWriter(doc).render()}[fmt]()
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def feature_document(seed, feature, probe):
    """The first small document of the seed that has the feature (and what it needs) and shows it."""
    shows = FEATURE_SHOWS.get(feature)
    for index in range(500):
        doc = make_document(seed, index, size="s", kind=FEATURE_KIND.get(feature),
                            only=[feature] + FEATURE_NEEDS.get(feature, []))
        if shows is None:
            return doc
        write_fodt(doc, probe)
        with open(probe, encoding="utf-8") as f:
            if re.search(shows, f.read(), re.S):
                return doc
    sys.exit("make.sh: no document of seed %d shows %s" % (seed, feature))


def strip_final_par(src, dst):
    """Copies an RTF file with the mark of its last paragraph taken out."""
    with open(src, "rb") as f:
        data = f.read()
    at = data.rfind(b"\\par")
    while at >= 0 and data[at + 4:at + 5].isalpha():
        at = data.rfind(b"\\par", 0, at)
    if at < 0:
        return False
    with open(dst, "wb") as f:
        f.write(data[:at] + data[at + 4:])
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("out", help="output folder (created; never inside the repository)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", "-j", type=int, default=4)
    ap.add_argument("--scale", type=float, default=1.0, help="multiplies every route's count")
    ap.add_argument("--per-feature", action="store_true",
                    help="one small document for each feature instead, by LibreOffice and AbiWord")
    args = ap.parse_args()

    out = os.path.abspath(args.out)
    repo = subprocess.run(["git", "-C", os.path.dirname(os.path.abspath(__file__)), "rev-parse",
                           "--show-toplevel"], capture_output=True, text=True).stdout.strip()
    if repo and (out + "/").startswith(repo + "/"):
        sys.exit("make.sh: the output folder must lie outside the repository")
    tags = check_tools()
    src = os.path.join(out, "src")
    os.makedirs(src, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sample-documents-")
    profiles = [os.path.join(work, "profile%d" % k) for k in range(args.jobs)]
    with open(os.path.join(src, "logo.png"), "wb") as f:
        f.write(logo_png())

    # 1. sources
    manifest = []
    plan = {}     # route -> list of base names

    def add(route, fmt, doc, base):
        write_source(doc, os.path.join(src, base + "." + fmt), fmt)
        plan.setdefault(route, []).append(base)
        manifest.append((base + ".rtf", tags[route.split("-")[0]], route, fmt, doc["kind"], doc["size"],
                         ",".join(doc["features"])))

    if args.per_feature:
        for feature in FEATURES:
            doc = feature_document(args.seed, feature, os.path.join(work, "probe.fodt"))
            for route, fmt in PER_FEATURE_ROUTES:
                add(route, fmt, doc, "%s-%s-feature-%s" % (tags[route.split("-")[0]], route.split("-", 1)[1],
                                                           feature))
    else:
        index = 0
        for route, count, fmt in ROUTES:
            for _ in range(max(1, round(count * args.scale))):
                doc = make_document(args.seed, index)
                add(route, fmt, doc, "%s-%s-%03d-%s-%s" % (tags[route.split("-")[0]], route.split("-", 1)[1],
                                                           index, doc["kind"], doc["size"]))
                index += 1

    def srcs(route, ext):
        return [os.path.join(src, b + "." + ext) for b in plan.get(route, [])]

    # 2. LibreOffice: straight to RTF, and the intermediate files of the other routes
    soffice_batches(srcs("lo-fodt", "fodt"), "rtf:Rich Text Format", os.path.join(work, "lo"),
                    args.jobs, profiles)
    soffice_batches(srcs("lo-viadoc", "fodt"), "doc:MS Word 97", os.path.join(work, "doc"),
                    args.jobs, profiles)
    soffice_batches(srcs("lo-viadocx", "fodt") + srcs("pandoc-docx", "fodt"),
                    "docx:MS Word 2007 XML", os.path.join(work, "docx"), args.jobs, profiles)
    soffice_batches(srcs("abiword-odt", "fodt"), "odt:writer8", os.path.join(work, "odt"),
                    args.jobs, profiles)
    reopened = [os.path.join(work, "doc", b + ".doc") for b in plan.get("lo-viadoc", [])]
    reopened += [os.path.join(work, "docx", b + ".docx") for b in plan.get("lo-viadocx", [])]
    soffice_batches([p for p in reopened if os.path.exists(p)], "rtf:Rich Text Format",
                    os.path.join(work, "lo"), args.jobs, profiles)

    # 3. AbiWord and pandoc, one process a file
    calls = []
    for route, ext, folder in (("abiword-html", "html", src), ("abiword-abw", "abw", src),
                               ("abiword-odt", "odt", os.path.join(work, "odt"))):
        for b in plan.get(route, []):
            env = dict(os.environ, HOME=os.path.join(work, "home-" + b))
            os.makedirs(env["HOME"], exist_ok=True)
            calls.append((["abiword", "--to=rtf", "-o", os.path.join(work, b + ".rtf"),
                           os.path.join(folder, b + "." + ext)], env, src))
    for route, ext, folder, extra in (("pandoc-md", "md", src, ["-f", "markdown"]),
                                      ("pandoc-html", "html", src, ["-f", "html"]),
                                      ("pandoc-docx", "docx", os.path.join(work, "docx"),
                                       ["-f", "docx", "--track-changes=all"])):
        for b in plan.get(route, []):
            calls.append((["pandoc", "-s", "-t", "rtf"] + extra +
                          ["-o", os.path.join(work, b + ".rtf"), os.path.join(folder, b + "." + ext)],
                          None, src))
    parallel(args.jobs, calls)

    # 4. collect
    made = []
    for row in manifest:
        name = row[0]
        for cand in (os.path.join(work, "lo", name), os.path.join(work, name)):
            if os.path.exists(cand):
                shutil.move(cand, os.path.join(out, name))
                made.append(row)
                break
        else:
            print("not made: %s" % name, file=sys.stderr)
    # a few files whose last paragraph has no paragraph mark, as WordPad and others write
    picks = [] if args.per_feature else \
        [r for r in made if r[3] != "abw"][:: max(1, len(made) // NO_FINAL_PAR)][:NO_FINAL_PAR]
    for r in picks:
        name = "derived-nopar-" + r[0]
        if strip_final_par(os.path.join(out, r[0]), os.path.join(out, name)):
            made.append((name, r[1], "no-final-par", r[3], r[4], r[5], r[6]))

    with open(os.path.join(out, "MANIFEST.tsv"), "w", encoding="utf-8") as f:
        f.write("file\tproducer\troute\tsource\tkind\tsize\tfeatures\n")
        for r in made:
            f.write("\t".join(r) + "\n")
    shutil.rmtree(work, ignore_errors=True)
    counts = {}
    for r in made:
        counts[r[2]] = counts.get(r[2], 0) + 1
    print("%d RTF files in %s (%s)" % (len(made), out,
                                        ", ".join("%s %d" % kv for kv in sorted(counts.items()))))
    return 0 if len(made) == len(manifest) + len(picks) else 1


if __name__ == "__main__":
    sys.exit(main())
