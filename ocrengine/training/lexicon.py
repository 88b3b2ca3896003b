"""Words of a large Japanese lexicon (the IPA dictionary of Debian's
mecab-ipadic), split once and for all into a training share and a held-out
share by a hash of each word, so that the held-out evaluation never shows the
recogniser a word it was trained on.

Usage: lexicon.py --share train|held-out OUTFILE   (one word a line, UTF-8)
"""
import argparse
import glob
import os
import zlib

IPADIC = '/usr/share/mecab/dic/ipadic'
HELD_OUT_EVERY = 5  # one word in five is held out


def is_held_out(word):
    return zlib.crc32(word.encode('utf-8')) % HELD_OUT_EVERY == 0


def read_charset(path):
    with open(path, encoding='utf-8') as f:
        return {line.rstrip('\n') for line in f if line.rstrip('\n')}


def words(charset, dictionary=IPADIC):
    """Surface forms of 2-10 characters that the recogniser's classes cover,
    each once, in a fixed order."""
    seen = set()
    for path in sorted(glob.glob(os.path.join(dictionary, '*.csv'))):
        if os.path.basename(path).startswith(('Symbol', 'Others', 'Filler')):
            continue
        with open(path, encoding='euc-jp', errors='ignore') as f:
            for line in f:
                word = line.split(',', 1)[0]
                if 2 <= len(word) <= 10 and word not in seen and all(c in charset for c in word) \
                        and any(ord(c) >= 0x3000 for c in word):
                    seen.add(word)
    return sorted(seen)


def share(name, charset, dictionary=IPADIC):
    held = name == 'held-out'
    return [w for w in words(charset, dictionary) if is_held_out(w) == held]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--share', choices=('train', 'held-out'), required=True)
    ap.add_argument('--charset', default=os.path.join(here, 'charset.txt'))
    ap.add_argument('--dictionary', default=IPADIC)
    ap.add_argument('out')
    args = ap.parse_args()
    chosen = share(args.share, read_charset(args.charset), args.dictionary)
    with open(args.out, 'w', encoding='utf-8') as f:
        f.write(''.join(w + '\n' for w in chosen))
    print(f'{len(chosen)} words -> {args.out}')


if __name__ == '__main__':
    main()
