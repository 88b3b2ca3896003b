"""The held-out evaluation set: its lexicon split never lets a training word in,
the generator is reproducible and its truth boxes hold the drawn ink, and none
of its faces or stroke designs is one the training renderer draws."""
import os
import re
import shutil
import sys
import tempfile
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
sys.path.insert(0, os.path.join(SOURCE, 'bench', 'heldout'))
sys.path.insert(0, os.path.join(SOURCE, 'ocrengine', 'training'))
import lexicon  # noqa: E402
import make_heldout  # noqa: E402
from PIL import Image  # noqa: E402


class LexiconSplit(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        rows = ['給水管,1,1,1,名詞,一般', '配管,1,1,1,名詞,一般', '東京,1,1,1,名詞,固有名詞', 'abc,1,1,1,名詞,一般',
                '走る,1,1,1,動詞,自立', '鑑定,1,1,1,名詞,一般', '水,1,1,1,名詞,一般'] + [f'試験{i},1,1,1,名詞,一般' for i in range(200)]
        with open(os.path.join(self.dir, 'Noun.csv'), 'w', encoding='euc-jp') as f:
            f.write('\n'.join(rows) + '\n')
        with open(os.path.join(self.dir, 'Symbol.csv'), 'w', encoding='euc-jp') as f:
            f.write('記号類,1,1,1,記号,一般\n')
        self.charset = set('給水管配東京走る試験記号類abc0123456789')

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_shares_are_disjoint_and_cover_every_word(self):
        train = lexicon.share('train', self.charset, self.dir)
        held = lexicon.share('held-out', self.charset, self.dir)
        self.assertFalse(set(train) & set(held))
        # Latin-only words, one-character words, uncovered characters and symbols are left out.
        self.assertEqual(set(train) | set(held), {'給水管', '配管', '東京', '走る'} | {f'試験{i}' for i in range(200)})
        self.assertTrue(0.1 < len(held) / (len(train) + len(held)) < 0.3)

    def test_a_word_keeps_its_share(self):
        self.assertEqual([lexicon.is_held_out(w) for w in ('配管', '給水管')] * 2,
                         [lexicon.is_held_out(w) for w in ('配管', '給水管', '配管', '給水管')])


@unittest.skipIf(make_heldout.packages_missing(), 'held-out faces, designs or texts not installed')
class Generator(unittest.TestCase):
    STYLES = ['M PLUS 1 Thin', 'unicode strokes']

    def make(self, seed):
        out = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, out)
        make_heldout.make_set(out, seed, self.STYLES)
        with open(os.path.join(out, 'truth.tsv'), encoding='utf-8') as f:
            return out, [line.rstrip('\n').split('\t') for line in f]

    def test_same_seed_same_set_and_boxes_hold_the_ink(self):
        out, truth = self.make(3)
        _, again = self.make(3)
        self.assertEqual(truth, again)
        with open(make_heldout.CHARSET, encoding='utf-8') as f:
            classes = {line.rstrip('\n') for line in f}
        groups = set()
        for crop, size, corners, group, text in truth:
            self.assertTrue(text.strip())
            self.assertTrue(all(c in classes for c in text), text)
            groups.update(group.split(';'))
            image = Image.open(os.path.join(out, crop + '.png')).convert('RGB')
            xs, ys = [float(v) for v in corners.split(',')[0::2]], [float(v) for v in corners.split(',')[1::2]]
            self.assertGreaterEqual(min(xs), 0)
            self.assertLessEqual(max(xs), image.width)
            self.assertLessEqual(max(ys), image.height)
            box = image.crop((int(min(xs)), int(min(ys)), int(max(xs)) + 1, int(max(ys)) + 1))
            background = image.getpixel((0, 0))
            ink = sum(1 for p in box.getdata() if max(abs(a - b) for a, b in zip(p, background)) >= 60)
            self.assertGreater(ink, len(text.replace(' ', '')) * 3, (crop, text))
        for wanted in ('angle 90', 'angle 270', 'angle 15', 'vertical', 'clutter', 'source random',
                       'source lexicon', 'source phrase', 'source mixed Latin', 'size 10', 'size 40',
                       'style thin', 'style stroke'):
            self.assertIn(wanted, groups)
        self.assertTrue(any(g.endswith('on white') for g in groups))
        _, other = self.make(4)
        self.assertNotEqual([t[4] for t in truth], [t[4] for t in other])

    def test_lexicon_lines_hold_only_held_out_words(self):
        _, truth = self.make(5)
        held = set(lexicon.share('held-out', set(open(make_heldout.CHARSET, encoding='utf-8').read().split('\n'))))
        lines = [t[4] for t in truth if 'source lexicon' in t[3].split(';') and 'vertical' not in t[3]]
        self.assertTrue(lines)
        for text in lines:
            self.assertTrue(any(text.startswith(w) for w in held), text)


class NeverTrainedOn(unittest.TestCase):
    def test_faces_and_designs_are_not_the_training_renderers(self):
        with open(os.path.join(SOURCE, 'ocrengine', 'training', 'LineRenderer.cpp'), encoding='utf-8') as f:
            renderer = f.read()
        faces = set(re.findall(r'\{"([^"]+)", QFont::', renderer))
        latin = re.search(r'for \(const char\* latin : \{([^}]*)\}', renderer).group(1)
        designs = set(re.findall(r'"(\w+\.lff)"', latin)) | {'kst32b.lff'}
        self.assertIn('Noto Sans CJK JP', faces)
        self.assertIn('standard.lff', designs)
        for name, _, path in make_heldout.FACES:
            family = name.rsplit(' ', 1)[0] if name.endswith(('Thin', 'Bold')) else name
            self.assertFalse({family, family.replace(' ', '')} & faces, family)
        for _, path in make_heldout.STROKE_DESIGNS:
            self.assertNotIn(path, designs)


if __name__ == '__main__':
    unittest.main()
