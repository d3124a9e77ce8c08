#!/usr/bin/env python3
"""Writes the media library's samples under Content/Media: two still pictures (PNG), a short looping
video (an AVI file whose frames are PNG pictures, which FFmpeg decodes), the asset files that name
them (a texture per picture, a file media source and a media texture for the video) and the media
library data table that lists them by name. Only the standard library is used (zlib for the PNG
data), and the output is the same on every run."""
import json
import math
import os
import random
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Content', 'Media')
MOUNT = '/Quorvin/Media/'

# The video: 128 x 80 pixels (the shape of an 80 x 25 terminal of cells twice as high as wide),
# 48 frames at 16 frames a second, three seconds that loop without a seam.
VIDEO_SIZE = (128, 80)
VIDEO_FRAMES = 48
VIDEO_RATE = 16


# -------------------------------------------------------------------------------------------------
# PNG

def png_chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_rows(rows, width):
    """Each row with the PNG filter whose bytes are smallest as signed values (the usual heuristic)."""
    stride = width * 3
    previous = bytes(stride)
    out = bytearray()
    for row in rows:
        candidates = []
        for kind in range(5):
            line = bytearray(stride)
            for i in range(stride):
                a = row[i - 3] if i >= 3 else 0
                b = previous[i]
                c = previous[i - 3] if i >= 3 else 0
                predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
                line[i] = (row[i] - predictor) & 0xff
            candidates.append((sum(v if v < 128 else 256 - v for v in line), kind, line))
        _, kind, line = min(candidates, key=lambda entry: (entry[0], entry[1]))
        out.append(kind)
        out += line
        previous = row
    return bytes(out)


def png(pixels, width, height):
    """An 8-bit RGB PNG of pixels, a list of rows of (r, g, b)."""
    rows = [bytes(channel for pixel in row for channel in pixel) for row in pixels]
    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', header) +
            png_chunk(b'IDAT', zlib.compress(filter_rows(rows, width), 9)) + png_chunk(b'IEND', b''))


# -------------------------------------------------------------------------------------------------
# AVI with PNG frames

def riff_chunk(kind, data):
    return kind + struct.pack('<I', len(data)) + data + (b'\x00' if len(data) % 2 else b'')


def riff_list(kind, data):
    return b'LIST' + struct.pack('<I', len(data) + 4) + kind + data


def avi(frames, width, height, rate):
    """An AVI file of one video stream whose frames are the PNG files given, each a key frame."""
    largest = max(len(frame) for frame in frames)
    main_header = struct.pack('<IIIIIIIIII4I', 1000000 // rate, largest * rate, 0, 0x10, len(frames), 0, 1,
                              largest, width, height, 0, 0, 0, 0)
    stream_header = (b'vids' + b'MPNG' + struct.pack('<IHHIIIIIIIIhhhh', 0, 0, 0, 0, 1, rate, 0, len(frames),
                                                    largest, 0xffffffff, 0, 0, 0, width, height))
    bitmap_info = struct.pack('<IiiHH4sIiiII', 40, width, height, 1, 24, b'MPNG', width * height * 3, 0, 0, 0, 0)
    header = riff_list(b'hdrl', riff_chunk(b'avih', main_header) +
                       riff_list(b'strl', riff_chunk(b'strh', stream_header) + riff_chunk(b'strf', bitmap_info)))
    movie = bytearray()
    index = bytearray()
    for frame in frames:
        # Offsets count from the 'movi' word of the list.
        index += b'00dc' + struct.pack('<III', 0x10, 4 + len(movie), len(frame))
        movie += riff_chunk(b'00dc', frame)
    body = b'AVI ' + header + riff_list(b'movi', bytes(movie)) + riff_chunk(b'idx1', bytes(index))
    return b'RIFF' + struct.pack('<I', len(body)) + body


# -------------------------------------------------------------------------------------------------
# Pictures

def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = ((v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q))[i]
    return (int(r * 255), int(g * 255), int(b * 255))


def test_card(width=160, height=100):
    """Colour bars over a hue sweep and a grey ramp, with a white ring in the middle."""
    bars = [(235, 235, 235), (235, 235, 16), (16, 235, 235), (16, 235, 16),
            (235, 16, 235), (235, 16, 16), (16, 16, 235), (40, 40, 40)]
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            if y < height * 6 // 10:
                color = bars[x * len(bars) // width]
            elif y < height * 8 // 10:
                color = hsv(x / width, 0.9, 0.95)
            else:
                level = int(255 * x / (width - 1))
                color = (level, level, level)
            distance = math.hypot(x - width / 2 + 0.5, (y - height / 2 + 0.5) * 1.0)
            if abs(distance - height * 0.3) < 1.6:
                color = (255, 255, 255)
            row.append(color)
        pixels.append(row)
    return pixels, width, height


def hill_height(x, width, layer, shift):
    """The top row of a hill layer at column x, seen shifted left by shift columns; each layer repeats
    every width columns, so a shift of a whole width shows the same hills again."""
    phase = 2 * math.pi * (x + shift) / width
    base, waves = layer
    return base + sum(amplitude * math.sin(k * phase + offset) for k, amplitude, offset in waves)


HILL_LAYERS = [
    # (base row as a share of the height, [(waves per width, amplitude as a share, phase)]), back to front.
    (0.52, [(2, 0.05, 0.3), (5, 0.02, 1.1)]),
    (0.64, [(3, 0.06, 2.0), (7, 0.015, 0.4)]),
    (0.78, [(2, 0.07, 4.0), (9, 0.012, 2.2)]),
]

# The colours of a scene: the sky from its top to the horizon, the moon (or sun), and each hill
# layer's crest and body, back to front.
NIGHT = {'sky': ((8, 10, 40), (70, 40, 100)), 'moon': (245, 235, 190),
         'hills': [((96, 120, 150), (70, 92, 120)), ((40, 120, 70), (30, 90, 55)), ((30, 150, 60), (18, 95, 38))]}
# Dusk, brighter: a picture drawn as coloured characters on black shows its light colours best.
DUSK = {'sky': ((40, 60, 150), (250, 140, 90)), 'moon': (255, 230, 120),
        'hills': [((170, 150, 220), (130, 110, 190)), ((90, 210, 120), (60, 170, 95)), ((150, 240, 90), (90, 200, 60))]}


def hills_scene(width, height, shifts, stars, twinkle, colors):
    """A sky with stars and a moon above three layers of hills, each shifted left by its shift."""
    pixels = []
    for y in range(height):
        # The sky changes toward the horizon in bands, as a palette of few colours would draw it.
        pixels.append([mix(*colors['sky'], int(8 * y / (height * 0.75)) / 8)] * width)
    for (sx, sy, phase) in stars:
        if sy < height * 0.4:
            bright = 150 + int(105 * (0.5 + 0.5 * math.cos(twinkle + phase)))
            pixels[sy][sx] = (bright, bright, min(255, bright + 30))
    moon_x, moon_y, radius = width * 0.78, height * 0.2, height * 0.1
    for y in range(height):
        for x in range(width):
            if math.hypot(x + 0.5 - moon_x, y + 0.5 - moon_y) <= radius:
                pixels[y][x] = colors['moon']
    for index, (base, waves) in enumerate(HILL_LAYERS):
        crest, body = colors['hills'][index]
        layer = (base * height, [(k, amplitude * height, offset) for k, amplitude, offset in waves])
        for x in range(width):
            top = hill_height(x, width, layer, shifts[index])
            for y in range(max(0, int(math.ceil(top))), height):
                shade = int(6 * (y - top) / height) / 6
                pixels[y][x] = crest if y - top < 1.5 else mix(body, (5, 15, 10), shade)
    return pixels


def star_field(width, height, seed):
    rng = random.Random(seed)
    return [(rng.randrange(width), rng.randrange(int(height * 0.4)), rng.random() * 2 * math.pi) for _ in range(width // 6)]


def night_hills(width=160, height=100):
    return hills_scene(width, height, (0, 0, 0), star_field(width, height, 437), 0.0, NIGHT), width, height


def hills_flight():
    """The video's frames at dusk: the hills scroll left, the nearer the faster, and the stars twinkle."""
    width, height = VIDEO_SIZE
    stars = star_field(width, height, 62)
    frames = []
    for frame in range(VIDEO_FRAMES):
        t = frame / VIDEO_FRAMES
        # Over the loop the back layer moves one width, the middle two and the front four.
        shifts = (t * width, 2 * t * width, 4 * t * width)
        frames.append(png(hills_scene(width, height, shifts, stars, 2 * math.pi * 2 * t, DUSK), width, height))
    return frames


# -------------------------------------------------------------------------------------------------
# Assets

def asset_path(name):
    return MOUNT + name + '.' + name


def write(name, data):
    with open(os.path.join(OUT, name), 'wb') as handle:
        handle.write(data)


def write_json(name, value):
    write(name, (json.dumps(value, indent=2) + '\n').encode())


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    images = [('TestCard', 'QuorvinTestCard', test_card()), ('NightHills', 'QuorvinNightHills', night_hills())]
    for _, file_name, (pixels, width, height) in images:
        write(file_name + '.png', png(pixels, width, height))
        write_json('T_' + file_name + '.json', {'Image': file_name + '.png'})
    write('QuorvinHillsFlight.avi', avi(hills_flight(), VIDEO_SIZE[0], VIDEO_SIZE[1], VIDEO_RATE))
    write_json('FMS_QuorvinHillsFlight.json', {'FilePath': 'QuorvinHillsFlight.avi'})
    write_json('MT_QuorvinVideo.json', {})
    write_json('DT_Quorvin_MediaLibrary.json', {
        'RowStruct': 'QuorvinMediaLibrary',
        'Rows': [{
            'Name': 'Samples',
            'ImageMap': [{'Key': key, 'Value': asset_path('T_' + file_name)} for key, file_name, _ in images],
            'VideoMap': [{'Key': 'HillsFlight', 'Value': {'MediaSource': asset_path('FMS_QuorvinHillsFlight'),
                                                         'MediaTexture': asset_path('MT_QuorvinVideo')}}],
        }],
    })
