#!/usr/bin/env python3
"""The allowance check of check_resave.py on made-up resave-diff results: it
must fail on what the list does not allow and only note what it no longer needs."""
import os
import subprocess
import sys
import tempfile
import json
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ALLOWED = """\
# a comment
a    | char.font | 2 | open: default font
b    | refused   | 1 | kept: no RTF
*    | meta.date | - | noise: the conversion time
"""


def result(name, status='same', **differences):
    items = {k: [{'type': 'changed', 'where': 'para %d' % i, 'orig': 1, 'resaved': 2} for i in range(n)]
             for k, n in differences.items()}
    if items and status == 'same':
        status = 'different'
    return {'file': '/f/%s.rtf' % name, 'status': status, 'message': None, 'lost': [], 'differences': items}


class CheckResaveTest(unittest.TestCase):
    def check(self, extra, allowed=ALLOWED, env=None):
        """check_resave.py over three empty fixtures a, b and c, in a folder of its own."""
        with tempfile.TemporaryDirectory() as d:
            fixtures = os.path.join(d, 'rtf')
            os.mkdir(fixtures)
            for name in 'abc':
                open(os.path.join(fixtures, name + '.rtf'), 'w').close()
            with open(os.path.join(d, 'allowed.txt'), 'w') as f:
                f.write(allowed)
            args = [sys.executable, os.path.join(HERE, 'check_resave.py'), '--rtf-tool', '-',
                    '--fixtures', fixtures, '--allowed', os.path.join(d, 'allowed.txt')]
            for name, content, option in extra:
                with open(os.path.join(d, name), 'w') as f:
                    f.write(content)
                args += [option, os.path.join(d, name)] if option else []
            p = subprocess.run(args, capture_output=True, text=True, env=env and env(d))
            return p.returncode, p.stdout

    def run_check(self, files, allowed=ALLOWED):
        return self.check([('results.json', json.dumps({'files': files}), '--results')]
                          + [('none', '', '--resave-diff')], allowed)

    def test_passes_on_what_the_list_allows(self):
        code, out = self.run_check([result('a', **{'char.font': 2}), result('b', 'refused'),
                                    result('c', **{'meta.date': 5})])
        self.assertEqual(code, 0, out)
        self.assertNotIn('FAIL', out)

    def test_fails_when_a_same_file_differs(self):
        code, out = self.run_check([result('a', **{'char.font': 2}), result('b', 'refused'),
                                    result('c', **{'char.bold': 1})])
        self.assertEqual(code, 1)
        self.assertIn('FAIL: c: char.bold, 1× not on the list', out)

    def test_fails_when_an_allowed_difference_grows(self):
        code, out = self.run_check([result('a', **{'char.font': 3}), result('b', 'refused'), result('c')])
        self.assertEqual(code, 1)
        self.assertIn('allows 2', out)

    def test_fails_on_a_file_that_can_no_longer_be_compared(self):
        code, out = self.run_check([result('a', **{'char.font': 2}), result('b', 'refused'),
                                    result('c', 'unreadable')])
        self.assertEqual(code, 1)
        self.assertIn('FAIL: c: unreadable', out)

    def test_fails_when_rtf_tool_crashes_on_a_file_it_may_refuse(self):
        crashed = result('b', 'refused')
        crashed['message'] = 'killed by signal 6: AddressSanitizer'
        code, out = self.run_check([result('a', **{'char.font': 2}), crashed, result('c')])
        self.assertEqual(code, 1)
        self.assertIn('FAIL: b: refused (killed by signal 6', out)

    def test_measures_again_a_file_on_which_libreoffice_timed_out(self):
        # a stand-in resave-diff: the first run times out on c.rtf, the second reads it
        fake = """import json, sys
files = [a for a in sys.argv[1:] if a.endswith('.rtf')]
def r(f, status='same', message=None):
    return {'file': f, 'status': status, 'message': message, 'lost': [], 'differences': {}}
out = [r(f, 'unreadable', 'the original: timed out after 120 s') if f.endswith('c.rtf') and len(files) > 1
       else r(f, 'refused', 'exit 1') if f.endswith('b.rtf') else r(f) for f in files]
print(json.dumps({'files': out}))
"""
        code, out = self.check([('resave-diff', fake, '--resave-diff')],
                               env=lambda d: dict(os.environ, PATH=d + ':' + os.environ['PATH']))
        if code == 77:
            self.skipTest(out.strip())
        self.assertEqual(code, 0, out)
        self.assertIn('measured again after LibreOffice timed out: c.rtf', out)

    def test_notes_without_failing_what_is_mended(self):
        code, out = self.run_check([result('a', **{'char.font': 1}), result('b', 'refused'), result('c')])
        self.assertEqual(code, 0, out)
        self.assertIn('the number can be lowered', out)
        code, out = self.run_check([result('a'), result('b', 'refused'), result('c')])
        self.assertEqual(code, 0, out)
        self.assertIn('a / char.font no longer differs; the entry can be removed', out)

    def test_rejects_an_entry_without_a_reason_of_a_known_sort(self):
        code, out = self.run_check([result('a')], allowed='a | char.font | 1 | the font\n')
        self.assertEqual(code, 1)
        self.assertIn('the reason must start with', out)


if __name__ == '__main__':
    unittest.main()
