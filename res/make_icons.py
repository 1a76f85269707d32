#!/usr/bin/env python3
"""Draws the application icon (a window with a finder cross-hair) and writes
quilbo.ico with 16, 32 and 48 pixel images. Run it again after changing the drawing."""
import struct, sys, os

def draw(size):
    s = size / 32.0
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    def put(x, y, c):
        if 0 <= x < size and 0 <= y < size:
            px[y][x] = c
    frame, title, body = (40, 60, 110, 255), (60, 110, 200, 255), (245, 248, 252, 255)
    for y in range(int(3 * s), int(27 * s)):
        for x in range(int(2 * s), int(26 * s)):
            edge = x in (int(2 * s), int(26 * s) - 1) or y in (int(3 * s), int(27 * s) - 1)
            put(x, y, frame if edge else (title if y < int(8 * s) else body))
    cx, cy, r = 21 * s, 21 * s, 8.5 * s
    ring, cross = (200, 30, 30, 255), (20, 20, 20, 255)
    for y in range(size):
        for x in range(size):
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            if abs(d - r) <= max(0.9, 1.1 * s):
                put(x, y, ring)
    for t in range(int(-r), int(r) + 1):
        put(int(cx + t), int(cy), cross)
        put(int(cx), int(cy + t), cross)
    return px

def bmp_entry(px):
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b''.join(bytes(v for (r, g, b, a) in px[y] for v in (b, g, r, a)) for y in reversed(range(size)))
    mask_row = ((size + 31) // 32) * 4
    mask = b''.join(bytes(mask_row) for _ in range(size))  # alpha carries transparency
    return header + rows + mask

def write_ico(path, sizes):
    images = [bmp_entry(draw(n)) for n in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))

if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    write_ico(os.path.join(here, 'quilbo.ico'), [16, 32, 48])
