#!/usr/bin/env python3
"""Checks that Nivra's re-save of every RTF fixture reads, in LibreOffice, as the original does.

    check_resave.py --resave-diff TOOL --rtf-tool RTF_TOOL --fixtures DIR --allowed FILE [--jobs N]

Runs resave-diff over every DIR/*.rtf and fails on any difference that the
allowance list does not name, and on a file that rtf-tool refuses or
LibreOffice cannot read unless the list says so. A listed difference that
grew (more occurrences than the list allows) fails too. One that is gone is
reported, so that its entry can be taken out, without failing.

The allowance list has one entry a line, `FILE | KIND | AT MOST | REASON`:
FILE is the fixture's name without ".rtf" or `*` for every file, KIND a kind
of difference as resave-diff names it or a status (`refused`, `unreadable`),
AT MOST the number of occurrences allowed (`-` for any), REASON what causes
it. A reason starting with `open:` is a fault of the re-save still to be
mended; `kept:` a change made on purpose; `named:` one that the question
before saving names; `LibreOffice:` LibreOffice's own reading, with the
evidence; `noise:` a difference that comes and goes from one run to the next.
`#` starts a comment.

LibreOffice runs in N workers: --jobs, else NIVRA_RESAVE_JOBS, else one for
each core at hand. Exits 77 (skipped) when resave-diff, the fixtures or
LibreOffice are absent.
"""
import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import time

SKIP = 77
STATUSES = ('refused', 'unreadable', 'failed')
REASON_TAGS = ('open:', 'kept:', 'named:', 'LibreOffice:', 'noise:')


class Entry:
    def __init__(self, line_no, file, kind, at_most, reason):
        self.line_no, self.file, self.kind, self.at_most, self.reason = line_no, file, kind, at_most, reason
        self.seen = 0        # the most occurrences one matching file had
        self.matched = False


def read_allowances(path):
    entries, problems = [], []
    with open(path, encoding='utf-8') as f:
        for n, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith('#'):
                continue
            parts = [p.strip() for p in line.split('|', 3)]
            if len(parts) != 4 or not all(parts):
                problems.append('%s:%d: not FILE | KIND | AT MOST | REASON' % (path, n))
                continue
            file, kind, at_most, reason = parts
            if at_most != '-' and not at_most.isdigit():
                problems.append('%s:%d: AT MOST must be a number or "-"' % (path, n))
                continue
            if not reason.startswith(REASON_TAGS):
                problems.append('%s:%d: the reason must start with one of %s' % (path, n, ', '.join(REASON_TAGS)))
                continue
            entries.append(Entry(n, file, kind, None if at_most == '-' else int(at_most), reason))
    seen = set()
    for e in entries:
        if (e.file, e.kind) in seen:
            problems.append('%s:%d: a second entry for %s / %s' % (path, e.line_no, e.file, e.kind))
        seen.add((e.file, e.kind))
    return entries, problems


def find_entry(entries, name, kind):
    """The entry for this file and kind; one for the file itself comes before one for every file."""
    for wanted in (name, '*'):
        for e in entries:
            if e.file == wanted and e.kind == kind:
                return e
    return None


def first(items, n=3):
    shown = []
    for d in items[:n]:
        shown.append('%s %s (%s -> %s)' % (d.get('type'), d.get('where'),
                                           json.dumps(d.get('orig'), ensure_ascii=False)[:60],
                                           json.dumps(d.get('resaved'), ensure_ascii=False)[:60]))
    return '; '.join(shown) + (' …' if len(items) > n else '')


def check(results, entries, known_files):
    """Failures and notes for resave-diff's results against the allowance list."""
    failures, notes = [], []
    for r in results:
        name = os.path.splitext(os.path.basename(r['file']))[0]
        status = r['status']
        if status in STATUSES:
            e = find_entry(entries, name, status)
            crashed = status == 'refused' and re.search(r'killed by signal|timed out', r.get('message') or '')
            if e is None or crashed:
                failures.append('%s: %s (%s)' % (name, status, r.get('message')))
            else:
                e.matched, e.seen = True, max(e.seen, 1)
        for kind, items in sorted((r.get('differences') or {}).items()):
            e = find_entry(entries, name, kind)
            if e is None:
                failures.append('%s: %s, %d× not on the list: %s' % (name, kind, len(items), first(items)))
                continue
            e.matched = True
            e.seen = max(e.seen, len(items))
            if e.at_most is not None and len(items) > e.at_most:
                failures.append('%s: %s, %d× where the list (line %d) allows %d: %s'
                                % (name, kind, len(items), e.line_no, e.at_most, first(items)))
    for e in entries:
        if e.file != '*' and e.file not in known_files:
            notes.append('line %d: %s is no fixture; the entry can be removed' % (e.line_no, e.file))
        elif not e.matched:
            notes.append('line %d: %s / %s no longer differs; the entry can be removed (%s)'
                         % (e.line_no, e.file, e.kind, e.reason))
        elif e.at_most is not None and e.seen < e.at_most:
            notes.append('line %d: %s / %s now %d×, the list allows %d; the number can be lowered'
                         % (e.line_no, e.file, e.kind, e.seen, e.at_most))
    return failures, notes


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--resave-diff', required=True)
    ap.add_argument('--rtf-tool', required=True)
    ap.add_argument('--fixtures', required=True, help='the folder of RTF files by other programs')
    ap.add_argument('--allowed', required=True)
    ap.add_argument('--jobs', type=int, default=0, help='LibreOffice workers; the cores at hand by default')
    ap.add_argument('--results', help='read resave-diff --json output from this file instead of running it')
    args = ap.parse_args()

    entries, problems = read_allowances(args.allowed)
    if problems:
        print('\n'.join(problems))
        return 1
    files = sorted(glob.glob(os.path.join(args.fixtures, '*.rtf')))
    known = {os.path.splitext(os.path.basename(f))[0] for f in files}

    if args.results:
        with open(args.results, encoding='utf-8') as f:
            report = json.load(f)
    else:
        if not os.path.isfile(args.resave_diff):
            print('SKIP: resave-diff is absent (%s)' % args.resave_diff)
            return SKIP
        if not files:
            print('SKIP: the folder of RTF fixtures is absent (%s)' % args.fixtures)
            return SKIP
        if not shutil.which('soffice'):
            print('SKIP: LibreOffice (soffice) is not installed')
            return SKIP
        jobs = args.jobs or int(os.environ.get('NIVRA_RESAVE_JOBS', '0')) or len(os.sched_getaffinity(0))
        started = time.monotonic()
        p = subprocess.run([sys.executable, args.resave_diff, '--rtf-tool', args.rtf_tool, '--jobs', str(jobs),
                            '--json'] + files, capture_output=True, text=True)
        if p.returncode != 0:
            print('resave-diff failed (exit %d):\n%s' % (p.returncode, p.stderr[-2000:]))
            return 1
        report = json.loads(p.stdout)
        # A LibreOffice that hangs on a busy machine is killed after a while;
        # such files are measured once more on their own.
        again = [r['file'] for r in report['files']
                 if r['status'] == 'unreadable' and 'timed out' in (r.get('message') or '')]
        if again:
            print('measured again after LibreOffice timed out: %s' % ', '.join(map(os.path.basename, again)))
            p = subprocess.run([sys.executable, args.resave_diff, '--rtf-tool', args.rtf_tool, '--jobs', '1',
                                '--json'] + again, capture_output=True, text=True)
            if p.returncode != 0:
                print('resave-diff failed (exit %d):\n%s' % (p.returncode, p.stderr[-2000:]))
                return 1
            second = {r['file']: r for r in json.loads(p.stdout)['files']}
            report['files'] = [second.get(r['file'], r) for r in report['files']]
        print('%d fixtures measured in %.0f s with %d LibreOffice workers'
              % (len(files), time.monotonic() - started, jobs))

    results = report['files']
    failures, notes = check(results, entries, known)
    same = sum(1 for r in results if r['status'] == 'same')
    print('same: %d of %d' % (same, len(results)))
    for n in notes:
        print('note: ' + n)
    for f in failures:
        print('FAIL: ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
