"""Checks of scripts/test-mirtex-wine.sh on what the reference host and MIRTEX
wrote: the rectangle to crop, the table read, the texts placed.

  e2e_checks.py picks ENTITIES RECT_OUT      the two corner picks (gdbus aad) round the texts
  e2e_checks.py table ENTITIES RECT TSV      the table against the drawing's texts in RECT
  e2e_checks.py placed BEFORE AFTER TSV ROAD new texts on MIRTEX against the table and the originals

ENTITIES files hold the host's `Entities` answer as gdbus prints it. Each
command prints its figures and exits 1 when the check fails."""
import ast
import difflib
import json
import math
import sys


def entities(path):
    with open(path, encoding="utf-8") as f:
        text = ast.literal_eval(f.read().strip())[0]
    return [json.loads(line) for line in text.split("\n") if line.strip()]


def texts(items):
    return [e for e in items if e["type"] == "TEXT"]


def anchor(e):
    """The point the text is placed by: the insertion for a left-aligned text."""
    return e["alignmentPoint"][:2] if e["alignment"] else e["insertion"][:2]


def middle_left(e):
    """Where the text's middle-left lies, half a height above a baseline start."""
    x, y = anchor(e)
    if e["alignment"] in (0, 9):
        half = 0 if e["alignment"] == 9 else e["height"] / 2
        return x - half * math.sin(e["rotation"]), y + half * math.cos(e["rotation"])
    return x, y


def corners(e):
    """The text's box (length by its character count), turned with it."""
    x, y = anchor(e)
    h, turn = e["height"], e["rotation"]
    length = len(e["text"]) * h * e["widthFactor"]
    box = [(0, -0.3 * h), (length, -0.3 * h), (length, 1.2 * h), (0, 1.2 * h)]
    return [(x + u * math.cos(turn) - v * math.sin(turn), y + u * math.sin(turn) + v * math.cos(turn)) for u, v in box]


def inside(e, rect):
    x, y = middle_left(e)
    return rect[0] <= x <= rect[2] and rect[1] <= y <= rect[3]


def table_texts(tsv):
    with open(tsv, encoding="cp932") as f:
        lines = f.read().splitlines()[1:]  # the first line is the cut's geometry
    return [line.split("\t")[0].strip() for line in lines if line.split("\t")[0].strip()]


def similarity(a, b):
    return difflib.SequenceMatcher(None, a, b).ratio()


def picks(entities_file, rect_out):
    originals = texts(entities(entities_file))
    points = [p for e in originals for p in corners(e)]
    margin = max(e["height"] for e in originals)
    left, bottom = min(p[0] for p in points) - margin, min(p[1] for p in points) - margin
    right, top = max(p[0] for p in points) + margin, max(p[1] for p in points) + margin
    with open(rect_out, "w") as f:
        f.write(f"{left} {bottom} {right} {top}\n")
    # First corner upper left, second lower right, as the user is asked.
    print(f"[[{left:.1f}, {top:.1f}, 0.0], [{right:.1f}, {bottom:.1f}, 0.0]]")
    return 0


def read_rect(path):
    with open(path) as f:
        return [float(v) for v in f.read().split()]


# A text counts as read when the row nearest to it in letters is this close.
READ_SIMILARITY = 0.8


def table(entities_file, rect_file, tsv):
    rect = read_rect(rect_file)
    originals = [e["text"] for e in texts(entities(entities_file)) if inside(e, rect)]
    rows = table_texts(tsv)
    best = {o: max((similarity(o, r) for r in rows), default=0) for o in originals}
    read = [o for o in originals if best[o] >= READ_SIMILARITY]
    exact = [o for o in originals if o in rows]
    # Rows that are like no text of the drawing: what garbage would be.
    stray = [r for r in rows if max((similarity(o, r) for o in originals), default=0) < 0.5]
    print(f"table: {len(rows)} rows; {len(read)} of {len(originals)} drawing texts read "
          f"({len(exact)} exactly); {len(stray)} rows like no text")
    for o in originals:
        print(f"  {best[o]:.2f}  {o}")
    for r in stray:
        print(f"  stray row: {r}")
    ok = len(originals) > 0 and 2 * len(read) > len(originals) and 2 * len(stray) < max(len(rows), 1)
    return 0 if ok else 1


def placed(before_file, after_file, tsv, road):
    before = entities(before_file)
    known = {e["handle"] for e in before}
    originals = [e for e in texts(before) if e["layer"] != "MIRTEX"]
    made = [e for e in texts(entities(after_file)) if e["handle"] not in known]
    rows = table_texts(tsv)
    failures = []
    if len(made) != len(rows):
        failures.append(f"{len(made)} texts for {len(rows)} rows")
    if any(e["layer"] != "MIRTEX" for e in made):
        failures.append("a text off the layer MIRTEX")
    if any(not e["height"] > 0 for e in made):
        failures.append("a text without height")
    # Texts through the code page (the DXF road) may lose what it cannot carry.
    want = sorted(r.encode("cp932", "replace").decode("cp932") for r in rows)
    got = sorted(e["text"].encode("cp932", "replace").decode("cp932") for e in made)
    if want != got:
        failures.append(f"texts differ from the table: {got} against {want}")
    # Each new text near the original it was read from, in that text's heights.
    worst = 0.0
    for e in made:
        source = max(originals, key=lambda o: similarity(o["text"], e["text"]))
        sx, sy = middle_left(source)
        x, y = middle_left(e)
        off = math.hypot(x - sx, y - sy) / source["height"]
        worst = max(worst, off)
        if off > 1.5:
            failures.append(f"'{e['text']}' {off:.2f} heights from '{source['text']}'")
    heights = ", ".join(f"{e['height']:.0f}" for e in made)
    print(f"{road}: {len(made)} new texts on MIRTEX, farthest {worst:.2f} heights from its original; heights {heights}")
    for f in failures:
        print(f"  {f}")
    return 1 if failures else 0


if __name__ == "__main__":
    commands = {"picks": picks, "table": table, "placed": placed}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    sys.exit(commands[sys.argv[1]](*sys.argv[2:]))
