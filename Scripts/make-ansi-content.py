#!/usr/bin/env python3
"""Writes the ANSI art under Content/ANSI: code page 437 bytes with SGR colours, ending in SUB and
a metadata record (which the renderer does not draw)."""
import math
import os
import random

ESC = b'\x1b['
CRLF = b'\r\n'
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Content', 'ANSI')


def sgr(*codes):
    return ESC + ';'.join(str(c) for c in codes).encode() + b'm'


def record(title):
    return (b'\x1a' + b'SAUCE00' + title.ljust(35).encode()[:35] + b'Quorvin'.ljust(20) +
            b'Quorvin'.ljust(20) + b'20261214')


LETTERS = {
    'Q': [" ### ", "#   #", "#   #", "# # #", " ## #"],
    'U': ["#   #", "#   #", "#   #", "#   #", " ### "],
    'O': [" ### ", "#   #", "#   #", "#   #", " ### "],
    'R': ["#### ", "#   #", "#### ", "#  # ", "#   #"],
    'V': ["#   #", "#   #", "#   #", " # # ", "  #  "],
    'I': ["#####", "  #  ", "  #  ", "  #  ", "#####"],
    'N': ["#   #", "##  #", "# # #", "#  ##", "#   #"],
}


def banner():
    """A double-line frame 78 columns wide (lines end in CR LF), block letters, shaded rows."""
    width = 76
    frame = sgr(0, 1, 36)
    out = bytearray(ESC + b'0m' + ESC + b'2J')
    out += frame + b'\xc9' + b'\xcd' * width + b'\xbb' + CRLF
    colors = [31, 33, 32, 36, 34, 35, 31]
    for row in range(5):
        line = bytearray()
        used = 0
        for index, letter in enumerate("QUORVIN"):
            line += sgr(0, 1, colors[index])
            line += bytes(0xdb if c == '#' else 0x20 for c in LETTERS[letter][row]) + b'  '
            used += 7
        pad = (width - used) // 2
        out += frame + b'\xba' + b' ' * pad + line + sgr(0) + b' ' * (width - used - pad) + frame + b'\xba' + CRLF
    out += frame + b'\xcc' + b'\xcd' * width + b'\xb9' + CRLF
    for bg in range(8):
        out += frame + b'\xba'
        for x in range(width):
            shade = [0xb0, 0xb1, 0xb2, 0xdb][(x + bg) % 4]
            out += sgr(0 if bg < 4 else 1, 30 + (x * 8) // width, 40 + bg) + bytes([shade])
        out += frame + b'\xba' + CRLF
    out += frame + b'\xc8' + b'\xcd' * width + b'\xbc' + sgr(0) + CRLF
    out += sgr(0, 37) + b'  retro text-mode terminals  ' + sgr(1, 30) + b'\xfa\xfa\xfa' + sgr(0) + CRLF
    return bytes(out + record('Quorvin banner'))


def night_hills():
    """Stars, a moon and hills, 80 x 22; the rows have no line ends and wrap after column 80."""
    rng = random.Random(437)
    out = bytearray(ESC + b'0m' + ESC + b'2J')
    for y in range(22):
        for x in range(80):
            if y < 12:
                if (x - 62) ** 2 + (2 * (y - 4)) ** 2 <= 30:
                    out += sgr(1, 33, 44) + b'\xdb'
                elif rng.random() < 0.04:
                    out += sgr(1, 37, 44) + bytes([rng.choice([0x2a, 0xfa, 0xf9, 0x0f])])
                else:
                    out += sgr(0, 34, 44) + b' '
            else:
                hill = 14 + int(3 * math.sin(x / 7.0) + 2 * math.sin(x / 3.1))
                if y < hill:
                    out += sgr(0, 34, 44) + b' '
                elif y == hill:
                    out += sgr(0, 32, 44) + b'\xdc'
                else:
                    out += sgr(0, 32, 42) + bytes([rng.choice([0xb0, 0xb1, 0x20, 0x20])])
    out += sgr(0)
    return bytes(out + record('Night hills'))


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    for name, data in (('QuorvinBanner.ans', banner()), ('NightHills.ans', night_hills())):
        with open(os.path.join(OUT, name), 'wb') as handle:
            handle.write(data)
