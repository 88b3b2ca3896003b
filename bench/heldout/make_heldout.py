#!/usr/bin/python3
"""Writes the held-out evaluation set of the OCR engine: crops of CAD-screen
lettering that differ from the recogniser's training by construction.

- Faces the training never draws (VL Gothic, M PLUS 1 Thin and Bold, Ume
  Mincho, Ume Gothic), rasterised by FreeType through Pillow, anti-aliased or
  not; stroke designs the training never draws (AZOmix, LibreCAD's unicode
  font), 1 and 2 pixels wide, drawn by this script's own stroke layout.
- Texts the training never draws from: the held-out share of the lexicon
  (ocrengine/training/lexicon.py), phrases of ordinary Japanese cut from the
  Japanese manual pages (manpages-ja), the same with Latin mixed in, and random
  strings over the recogniser's classes.
- ACI colours 1-7 on black and dark colours on white; 10-40 px; 0, 15, 90 and
  270 degrees and vertical columns; some crops with a dimension line under
  each text, extension lines, a grid line through the crop and a level mark.

Output: DIR/NNN.png and DIR/truth.tsv, a line per drawn text:
crop, text size in pixels, the ink box x1,y1,..,x4,y4 (corners 1-2 the top
edge, 1-4 the start edge), groups separated by ';', the text.
A fixed seed gives the same set on every machine with the same packages.

Usage: make_heldout.py OUTDIR [--seed N] [--crops-per-style N]
"""
import argparse
import glob
import gzip
import math
import os
import random
import re
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'ocrengine', 'training'))
import lexicon  # noqa: E402
import lff  # noqa: E402

CHARSET = os.path.join(HERE, '..', '..', 'ocrengine', 'training', 'charset.txt')
TRUETYPE = '/usr/share/fonts'
STROKES = '/usr/share/librecad/fonts'
MANPAGES = '/usr/share/man/ja'

# (group name, style, file under /usr/share/fonts); none of them is a training face.
FACES = [
    ('VL Gothic', 'regular', 'truetype/vlgothic/VL-Gothic-Regular.ttf'),
    ('M PLUS 1 Thin', 'thin', 'opentype/mplus/Mplus1-Thin.otf'),
    ('M PLUS 1 Bold', 'bold', 'opentype/mplus/Mplus1-Bold.otf'),
    ('Ume Mincho', 'regular', 'truetype/horai-umefont/ume-tmo3.ttf'),
    ('Ume Gothic', 'regular', 'truetype/horai-umefont/ume-tgo4.ttf'),
]
STROKE_DESIGNS = [('AZOmix strokes', 'azomix.lff'), ('unicode strokes', 'unicode.lff')]
ON_BLACK = [('red', (255, 0, 0)), ('yellow', (255, 255, 0)), ('green', (0, 255, 0)), ('cyan', (0, 255, 255)),
            ('blue', (0, 0, 255)), ('magenta', (255, 0, 255)), ('white', (255, 255, 255))]
ON_WHITE = [('black', (0, 0, 0)), ('blue', (0, 0, 255)), ('red', (255, 0, 0)), ('grey', (128, 128, 128))]
SIZES = [10, 14, 20, 32, 40]


def packages_missing():
    paths = [os.path.join(TRUETYPE, f) for _, _, f in FACES] + \
            [os.path.join(STROKES, f) for _, f in STROKE_DESIGNS] + [lexicon.IPADIC, MANPAGES]
    return [p for p in paths if not os.path.exists(p)]


# --- texts -------------------------------------------------------------------

def manpage_phrases(charset):
    """Fragments of ordinary Japanese sentences from the Japanese manual pages,
    4-16 characters, cut at punctuation, roff markup removed."""
    phrases = set()
    for path in sorted(glob.glob(os.path.join(MANPAGES, 'man*', '*.gz'))):
        try:
            text = gzip.open(path, 'rt', encoding='utf-8', errors='ignore').read()
        except OSError:
            continue
        for line in text.splitlines():
            if line.startswith(('.', "'")):
                continue
            line = re.sub(r'\\f[BIRP]|\\f\(..|\\[-&e]|\\\(..|\\\*.|\\.', ' ', line)
            for piece in re.split(r'[。、，．！？「」『』（）()\[\]:;"“”]', line):
                piece = ' '.join(piece.split())
                if 4 <= len(piece) <= 16 and all(c in charset for c in piece) \
                        and sum(ord(c) >= 0x3000 for c in piece) >= 2:
                    phrases.add(piece)
    return sorted(phrases)


class Texts:
    def __init__(self, rng, charset):
        self.rng = rng
        self.charset = charset
        self.words = lexicon.share('held-out', set(charset))
        phrases = manpage_phrases(set(charset))
        self.latin_phrases = [p for p in phrases if re.search('[A-Za-z]{2}', p)]
        self.plain_phrases = [p for p in phrases if not re.search('[A-Za-z0-9]', p)]
        ordered = [c for c in charset if c.strip()]
        level1 = ordered.index('亜')
        level2 = ordered.index('弌')
        self.kana_and_signs = ordered[:level1]
        self.level1 = ordered[level1:level2]
        self.level2 = ordered[level2:]

    def random_string(self, covered):
        out = ''
        while len(out) < 8:
            pick = self.rng.random()
            pool = self.kana_and_signs if pick < 0.35 else self.level1 if pick < 0.85 else self.level2
            c = self.rng.choice(pool)
            if covered(c):
                out += c
        return out

    def line(self, source, covered, longest):
        """A text of the source that the lettering covers and that fits."""
        for _ in range(400):
            if source == 'lexicon':
                text = ''.join(self.rng.choice(self.words) for _ in range(self.rng.randint(1, 3)))
            elif source == 'phrase':
                text = self.rng.choice(self.plain_phrases)
            elif source == 'mixed Latin':
                text = self.rng.choice(self.latin_phrases)
            else:
                text = self.random_string(covered)
            if len(text) <= longest and all(c == ' ' or covered(c) for c in text):
                return text
        raise RuntimeError(f'no {source} text the lettering covers')


# --- lettering ----------------------------------------------------------------

class Face:
    """A TrueType face through FreeType (Pillow)."""

    def __init__(self, name, style, path):
        self.name, self.style, self.path = name, style, path
        self._fonts = {}

    def font(self, size):
        if size not in self._fonts:
            self._fonts[size] = ImageFont.truetype(self.path, size)
        return self._fonts[size]

    def covers(self, ch):
        if not hasattr(self, '_missing'):
            self._missing = self._picture('\U0010FFFD')
            self._covered = {}
        if ch not in self._covered:
            self._covered[ch] = ch == ' ' or self._picture(ch) != self._missing
        return self._covered[ch]

    def _picture(self, ch):
        image = Image.new('L', (40, 40), 0)
        ImageDraw.Draw(image).text((5, 5), ch, font=self.font(20), fill=255)
        return image.tobytes()

    def draw(self, text, size, antialiased, _width):
        """The line's ink as an 8-bit mask, upright, cropped to the ink."""
        font = self.font(size)
        left, top, right, bottom = font.getbbox(text)
        mask = Image.new('L', (right - left + 4, bottom - top + 4), 0)
        d = ImageDraw.Draw(mask)
        d.fontmode = 'L' if antialiased else '1'
        d.text((2 - left, 2 - top), text, font=font, fill=255)
        return mask


class Strokes:
    """A stroke design as a CAD draws SHX text: polylines of the given width."""
    style = 'stroke'

    def __init__(self, name, path):
        self.name = name
        self.font = lff.StrokeFont(path)

    def covers(self, ch):
        return ch == ' ' or self.font.has(ch)

    def draw(self, text, size, antialiased, width):
        polylines = lff.layout(text, self.font)
        scale = size / lff.CAP_HEIGHT
        over = 4 if antialiased else 1  # anti-aliasing: draw four times larger, then average
        xs = [x for p in polylines for x, _ in p]
        ys = [y for p in polylines for _, y in p]
        if not xs:
            return Image.new('L', (1, 1), 0)
        pad = 2 + width
        w = int((max(xs) - min(xs)) * scale + 2 * pad) + 1
        h = int((max(ys) - min(ys)) * scale + 2 * pad) + 1
        mask = Image.new('L', (w * over, h * over), 0)
        d = ImageDraw.Draw(mask)
        for p in polylines:
            pts = [((x - min(xs)) * scale * over + pad * over, (max(ys) - y) * scale * over + pad * over) for x, y in p]
            d.line(pts, fill=255, width=width * over)
        return mask.resize((w, h), Image.BOX) if over > 1 else mask


def ink_box(mask):
    box = mask.point(lambda v: 255 if v >= 60 else 0).getbbox()
    return box or (0, 0, mask.width, mask.height)


def turned(mask, angle, antialiased):
    """The mask turned counter-clockwise on screen, and the map of its points."""
    w, h = mask.size
    if angle == 0:
        return mask, lambda x, y: (x, y)
    if angle in (90, 270):
        out = mask.transpose(Image.Transpose.ROTATE_90 if angle == 90 else Image.Transpose.ROTATE_270)
        return out, (lambda x, y: (y, w - x)) if angle == 90 else (lambda x, y: (h - y, x))
    out = mask.rotate(angle, resample=Image.BICUBIC if antialiased else Image.NEAREST, expand=True)
    a = math.radians(angle)
    cx, cy, ox, oy = w / 2, h / 2, out.width / 2, out.height / 2

    def to(x, y):
        dx, dy = x - cx, y - cy
        return ox + dx * math.cos(a) + dy * math.sin(a), oy - dx * math.sin(a) + dy * math.cos(a)
    return out, to


def vertical_column(lettering, text, size, antialiased, width):
    """One glyph below the other, each centred, a pitch of 1.15 sizes."""
    pitch = int(size * 1.15)
    column = Image.new('L', (size * 2, pitch * len(text) + size), 0)
    for i, ch in enumerate(text):
        glyph = lettering.draw(ch, size, antialiased, width)
        box = ink_box(glyph)
        glyph = glyph.crop(box)
        column.paste(glyph, (size - glyph.width // 2, size // 2 + i * pitch + (pitch - glyph.height) // 2))
    return column


# --- crops --------------------------------------------------------------------

class Crop:
    def __init__(self, width, height, background):
        self.image = Image.new('RGB', (width, height), background)
        self.lines = []  # (size, box, groups, text)

    def place(self, mask, at, colour, size, box, groups, text):
        self.image.paste(Image.new('RGB', mask.size, colour), at, mask)
        self.lines.append((size, [(x + at[0], y + at[1]) for x, y in box], groups, text))


def line_mask(lettering, text, size, antialiased, width, angle):
    """The turned line's mask and its ink box corners (1-2 the top edge)."""
    mask = lettering.draw(text, size, antialiased, width)
    l, t, r, b = ink_box(mask)
    out, to = turned(mask, angle, antialiased)
    return out, [to(l, t), to(r, t), to(r, b), to(l, b)]


def clutter(draw, crop, size, colour, rng):
    """A dimension line under each text with ticks and extension lines, a grid
    line through the crop and a level mark: drawing, not text."""
    for _, box, _, _ in list(crop.lines):
        (x1, _), (x2, _), (_, y3), _ = box
        y = y3 + max(1, round(size * 0.12))
        draw.line([(x1 - size, y), (x2 + size, y)], fill=colour)
        for x in (x1 - size // 2, x2 + size // 2):
            draw.line([(x - 3, y + 3), (x + 3, y - 3)], fill=colour)
            draw.line([(x, y - size * 1.2), (x, y + size)], fill=colour)
    gx = rng.randint(crop.image.width // 4, crop.image.width * 3 // 4)
    draw.line([(gx, 0), (gx, crop.image.height)], fill=colour)
    tx, ty = crop.image.width - size * 3, size
    draw.polygon([(tx, ty), (tx + size, ty), (tx + size / 2, ty + size * 0.8)], outline=colour)


def horizontal_crop(lettering, texts, size, scheme, antialiased, width, angle, sources, rng, with_clutter=False):
    background, (colour_name, colour) = scheme
    longest = 14 if size <= 20 else 10
    lines = []
    for source in sources:
        text = texts.line(source, lettering.covers, longest)
        mask, box = line_mask(lettering, text, size, antialiased, width, angle)
        lines.append((mask, box, source, text))
    gap = size * 1.2 if angle in (90, 270) else size * (2.6 if with_clutter else 1.4)
    margin = size * 2
    if angle in (90, 270):
        width_px = int(sum(m.width for m, *_ in lines) + gap * len(lines) + 2 * margin)
        height_px = int(max(m.height for m, *_ in lines) + 2 * margin)
    else:
        width_px = int(max(m.width for m, *_ in lines) + 2 * margin + size * 4)
        height_px = int(sum(m.height for m, *_ in lines) + gap * len(lines) + 2 * margin)
    crop = Crop(width_px, height_px, background)
    x = y = margin
    for mask, box, source, text in lines:
        groups = [f'face {lettering.name}', f'style {lettering.style}', f'colour {colour_name} on {scheme_name(scheme)}',
                  f'size {size}', f'angle {angle}', f'source {source}', 'clutter' if with_clutter else 'clean',
                  f'{lettering.style} size {size}']
        at = (int(x), int(margin)) if angle in (90, 270) else (int(margin + rng.uniform(0, size * 2)), int(y))
        crop.place(mask, at, colour, size, box, groups, text)
        x += mask.width + gap
        y += mask.height + gap
    if with_clutter:
        clutter(ImageDraw.Draw(crop.image), crop, size, colour, rng)
    return crop


def vertical_crop(lettering, texts, scheme, antialiased, width, rng):
    size = 20
    background, (colour_name, colour) = scheme
    columns = []
    for _ in range(4):
        text = texts.line('lexicon', lambda c: lettering.covers(c) and ord(c) >= 0x3000, 6)
        columns.append((vertical_column(lettering, text, size, antialiased, width), text))
    crop = Crop(int(sum(m.width for m, _ in columns) + size * 6), int(max(m.height for m, _ in columns) + size * 4),
                background)
    x = size * 2
    for mask, text in columns:
        l, t, r, b = ink_box(mask)
        groups = [f'face {lettering.name}', f'style {lettering.style}', f'colour {colour_name} on {scheme_name(scheme)}',
                  'vertical', 'source lexicon', 'clean']
        crop.place(mask, (int(x), size * 2), colour, size, [(l, t), (r, t), (r, b), (l, b)], groups, text)
        x += mask.width + size * 0.5
    return crop


def scheme_name(scheme):
    return 'black' if scheme[0] == (0, 0, 0) else 'white'


def make_set(out_dir, seed, styles_filter=None):
    rng = random.Random(seed)
    with open(CHARSET, encoding='utf-8') as f:
        charset = [line.rstrip('\n') for line in f if line.rstrip('\n')]
    texts = Texts(rng, charset)
    letterings = [Face(n, s, os.path.join(TRUETYPE, f)) for n, s, f in FACES] + \
                 [Strokes(n, os.path.join(STROKES, f)) for n, f in STROKE_DESIGNS]
    if styles_filter:
        letterings = [l for l in letterings if l.name in styles_filter]
    os.makedirs(out_dir, exist_ok=True)
    crops = []
    black, white = 0, 0

    def on_black():
        nonlocal black
        black += 1
        return ((0, 0, 0), ON_BLACK[(black + seed) % len(ON_BLACK)])

    def on_white():
        nonlocal white
        white += 1
        return ((255, 255, 255), ON_WHITE[(white + seed) % len(ON_WHITE)])

    sources = ['lexicon', 'phrase', 'mixed Latin', 'lexicon', 'phrase']
    for lettering in letterings:
        strokes = lettering.style == 'stroke'
        for size in SIZES:
            # Strokes: 1 pixel, aliased as most CADs draw them, or anti-aliased; 2 pixels when large.
            for scheme, aa in ((on_black(), not strokes or size % 2 == 0), (on_white(), False)):
                pen = 2 if strokes and size >= 32 and scheme[0] == (0, 0, 0) else 1
                crops.append(horizontal_crop(lettering, texts, size, scheme, aa, pen, 0, sources, rng))
        for angle in (15, 90, 270):
            crops.append(horizontal_crop(lettering, texts, 20, on_black(), True, 1, angle, sources[:4], rng))
        crops.append(vertical_crop(lettering, texts, on_black(), True, 1, rng))
        for size in (14, 20):
            crops.append(horizontal_crop(lettering, texts, size, on_black() if size == 14 else on_white(), not strokes,
                                         1, 0, sources[:4], rng, with_clutter=True))
        crops.append(horizontal_crop(lettering, texts, 20, on_black(), not strokes, 1, 0, ['random'] * 5, rng))
    with open(os.path.join(out_dir, 'truth.tsv'), 'w', encoding='utf-8') as truth:
        for n, crop in enumerate(crops):
            crop.image.save(os.path.join(out_dir, f'{n:03d}.png'))
            for size, box, groups, text in crop.lines:
                corners = ','.join(f'{v:.1f}' for p in box for v in p)
                truth.write(f'{n:03d}\t{size}\t{corners}\t{";".join(groups)}\t{text}\n')
    return crops


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('out')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--style', action='append', help='only this lettering (a face or stroke design name)')
    args = ap.parse_args()
    missing = packages_missing()
    if missing:
        sys.exit('make_heldout.py: missing (scripts/install-deps.sh installs them): ' + ', '.join(missing))
    crops = make_set(args.out, args.seed, args.style)
    print(f'{len(crops)} crops, {sum(len(c.lines) for c in crops)} lines -> {args.out}')


if __name__ == '__main__':
    main()
