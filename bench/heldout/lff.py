"""LibreCAD stroke fonts (.lff) read and laid out in Python, independently of
the engine's own reader, so that held-out stroke lettering is drawn by code the
training never used. Units: the font's own, capitals 9 high, y up."""
import math
import re

CAP_HEIGHT = 9.0


class StrokeFont:
    def __init__(self, path):
        self.letter_spacing, self.word_spacing = 3.0, 6.75
        self._raw = {}
        code = None
        with open(path, encoding='utf-8', errors='replace') as f:
            for line in f:
                line = line.strip()
                if line.startswith('#'):
                    m = re.match(r'#\s*(LetterSpacing|WordSpacing):\s*([0-9.]+)', line)
                    if m:
                        setattr(self, 'letter_spacing' if m.group(1) == 'LetterSpacing' else 'word_spacing',
                                float(m.group(2)))
                    continue
                m = re.match(r'\[#?([0-9A-Fa-f]+)\]', line)
                if m:
                    code = int(m.group(1), 16)
                    self._raw[code] = []
                elif line and code is not None:
                    self._raw[code].append(line)
        self._glyphs = {}

    def has(self, ch):
        return ord(ch) in self._raw

    def glyph(self, code, depth=0):
        """The glyph's polylines as lists of (x, y), arcs flattened."""
        if code in self._glyphs:
            return self._glyphs[code]
        polylines = []
        for line in self._raw.get(code, []):
            if line.startswith('C'):
                if depth < 4:
                    polylines += self.glyph(int(line[1:5], 16), depth + 1)
                continue
            points = []
            for vertex in line.split(';'):
                parts = vertex.split(',')
                try:
                    x, y = float(parts[0]), float(parts[1])
                except (ValueError, IndexError):
                    continue
                bulge = next((float(p[1:]) for p in parts[2:] if p.startswith('A') and len(p) > 1), 0.0)
                if points and abs(bulge) > 1e-9:
                    points += _arc(points[-1], (x, y), bulge)
                else:
                    points.append((x, y))
            if len(points) >= 2:
                polylines.append(points)
        self._glyphs[code] = polylines
        return polylines

    def advance(self, code):
        xs = [x for poly in self.glyph(code) for x, _ in poly]
        return (max(xs) if xs else 0.0) + self.letter_spacing


def _arc(a, b, bulge, steps=8):
    """Points after a up to b on the arc of the given bulge (tan of a quarter of the sweep)."""
    (ax, ay), (bx, by) = a, b
    chord = math.hypot(bx - ax, by - ay)
    if chord == 0:
        return [b]
    sweep = 4 * math.atan(bulge)
    radius = chord / (2 * math.sin(abs(sweep) / 2))
    mx, my = (ax + bx) / 2, (ay + by) / 2
    offset = chord * (1 - bulge * bulge) / (4 * bulge)  # centre's distance from the chord, signed
    nx, ny = -(by - ay) / chord, (bx - ax) / chord
    cx, cy = mx + nx * offset, my + ny * offset
    start = math.atan2(ay - cy, ax - cx)
    return [(cx + radius * math.cos(start + sweep * i / steps), cy + radius * math.sin(start + sweep * i / steps))
            for i in range(1, steps + 1)]


def layout(text, kanji, latin=None):
    """Polylines of a line of text, baseline at y = 0, start at x = 0; ASCII from
    the Latin font when one is given (as a CAD pairs a font with a big font)."""
    out, x = [], 0.0
    for ch in text:
        font = latin if latin is not None and ord(ch) < 0x80 else kanji
        if ch == ' ':
            x += font.word_spacing
            continue
        code = ord(ch)
        out += [[(x + px, py) for px, py in poly] for poly in font.glyph(code)]
        x += font.advance(code)
    return out
