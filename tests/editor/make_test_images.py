#!/usr/bin/env python3
"""Writes PNG and BMP files of every layout the image loader reads, with an encoder of its own (the
standard library's zlib and nothing else), and the pixels each must load to.

Usage: make_test_images.py <folder>

The folder receives the image files, one ".rgba" file per image (the expected pixels: 8-bit red,
green, blue, alpha, rows top to bottom, not premultiplied) and "manifest.txt", one line per image:
"<format> <file> <width> <height> <expected file>".
"""

import struct
import sys
import zlib
from pathlib import Path


def value(x, y, salt, bits):
    """A reproducible sample of `bits` bits for a position; every value of small depths appears."""
    h = (x * 73856093) ^ (y * 19349663) ^ (salt * 83492791)
    h = (h ^ (h >> 13)) * 1274126177 & 0xFFFFFFFF
    return (h ^ (h >> 16)) % (1 << bits)


# ---------------------------------------------------------------------------------------------- PNG

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """Samples of one row at the bit depth, packed the way PNG stores them (big-endian)."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, nbits = bytearray(), 0, 0
    for s in samples:
        acc = acc << depth | s
        nbits += depth
        if nbits == 8:
            out.append(acc)
            acc, nbits = 0, 0
    if nbits:
        out.append(acc << (8 - nbits))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def filtered(rows, bytes_per_pixel, salt):
    """Each row with a filter byte; the filters vary so the decoder's every filter is used."""
    out, previous = bytearray(), None
    for index, row in enumerate(rows):
        kind = (index + salt) % 5 if previous is not None else (index + salt) % 2
        prior = previous if previous is not None else bytes(len(row))
        line = bytearray()
        for i, byte in enumerate(row):
            left = row[i - bytes_per_pixel] if i >= bytes_per_pixel else 0
            up = prior[i]
            upper_left = prior[i - bytes_per_pixel] if i >= bytes_per_pixel else 0
            if kind == 0:
                predicted = 0
            elif kind == 1:
                predicted = left
            elif kind == 2:
                predicted = up
            elif kind == 3:
                predicted = (left + up) // 2
            else:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predicted = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
            line.append((byte - predicted) & 0xFF)
        out.append(kind)
        out += line
        previous = row
    return bytes(out)


def png(width, height, color_type, depth, samples, interlace=False, extra=(), split=1):
    """samples(x, y) gives the channel values of a pixel in file form."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    bytes_per_pixel = max(1, channels * depth // 8)

    def rows_of(xs, ys):
        return [pack_row([c for x in xs for c in samples(x, y)], depth) for y in ys]

    if interlace:
        raw = b""
        for number, (x0, y0, dx, dy) in enumerate(ADAM7):
            xs, ys = list(range(x0, width, dx)), list(range(y0, height, dy))
            if xs and ys:
                raw += filtered(rows_of(xs, ys), bytes_per_pixel, number)
    else:
        raw = filtered(rows_of(range(width), range(height)), bytes_per_pixel, 0)
    data = zlib.compress(raw, 9)
    header = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlace else 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    for kind, body in extra:
        out += chunk(kind, body)
    step = max(1, -(-len(data) // split))
    for start in range(0, len(data), step):
        out += chunk(b"IDAT", data[start:start + step])
    return out + chunk(b"IEND", b"")


def scale(sample, depth):
    """A sample as the loader sees it: small depths scaled up, 16 bits cut to their high byte."""
    if depth == 16:
        return sample >> 8
    if depth == 8:
        return sample
    return sample * 255 // ((1 << depth) - 1)


def png_cases():
    """(name, bytes, width, height, expected rgba)."""
    cases = []

    def add(name, width, height, color_type, depth, interlace=False, transparent=False, extra=(), split=1):
        salt = len(cases) + 1
        palette, trns = None, None
        if color_type == 3:
            count = min(1 << depth, 40 if depth == 8 else 1 << depth)
            palette = [(value(i, 1, salt, 8), value(i, 2, salt, 8), value(i, 3, salt, 8)) for i in range(count)]
            if transparent:
                trns = [value(i, 4, salt, 8) if i % 3 else 0 for i in range(max(1, count - 1))]

        def samples(x, y):
            if color_type == 3:
                return [value(x, y, salt, 16) % len(palette)]
            n = {0: 1, 2: 3, 4: 2, 6: 4}[color_type]
            # Every fifth pixel takes the transparent colour, so the chunk has something to act on.
            if transparent and (x + 2 * y) % 5 == 0:
                return list(key)
            return [value(x, y, salt * 7 + c, depth) for c in range(n)]

        key = None
        chunks = list(extra)
        if transparent and color_type == 0:
            key = [value(99, 99, salt, depth)]
            chunks.append((b"tRNS", struct.pack(">H", key[0])))
        elif transparent and color_type == 2:
            key = [value(99, 99 + c, salt, depth) for c in range(3)]
            chunks.append((b"tRNS", struct.pack(">HHH", *key)))
        if palette:
            chunks.insert(0, (b"PLTE", bytes(c for entry in palette for c in entry)))
            if trns is not None:
                chunks.append((b"tRNS", bytes(trns)))

        data = png(width, height, color_type, depth, samples, interlace, chunks, split)
        expected = bytearray()
        for y in range(height):
            for x in range(width):
                s = samples(x, y)
                if color_type == 3:
                    r, g, b = palette[s[0]]
                    a = trns[s[0]] if trns is not None and s[0] < len(trns) else 255
                elif color_type in (0, 4):
                    r = g = b = scale(s[0], depth)
                    a = scale(s[1], depth) if color_type == 4 else 255
                    if key is not None and s[0] == key[0]:
                        a = 0
                else:
                    r, g, b = (scale(c, depth) for c in s[:3])
                    a = scale(s[3], depth) if color_type == 6 else 255
                    if key is not None and s[:3] == key:
                        a = 0
                expected += bytes((r, g, b, a))
        cases.append((name, data, width, height, bytes(expected)))

    for depth in (1, 2, 4, 8, 16):
        add(f"grey{depth}", 13, 7, 0, depth)
        add(f"grey{depth}-trns", 13, 7, 0, depth, transparent=True)
    for depth in (8, 16):
        add(f"rgb{depth}", 11, 6, 2, depth)
        add(f"rgb{depth}-trns", 11, 6, 2, depth, transparent=True)
        add(f"greyalpha{depth}", 9, 5, 4, depth)
        add(f"rgba{depth}", 9, 5, 6, depth)
    for depth in (1, 2, 4, 8):
        add(f"palette{depth}", 17, 4, 3, depth)
        add(f"palette{depth}-trns", 17, 4, 3, depth, transparent=True)
    # Interlaced, in sizes whose passes are partly empty.
    for color_type, depth in ((0, 1), (0, 16), (2, 8), (3, 4), (4, 8), (6, 16)):
        for width, height in ((1, 1), (3, 5), (9, 9), (33, 17)):
            add(f"adam7-t{color_type}-d{depth}-{width}x{height}", width, height, color_type, depth, interlace=True)
    for width, height in ((1, 1), (1, 9), (9, 1), (64, 3)):
        add(f"rgba8-{width}x{height}", width, height, 6, 8)
    # Chunks that must change nothing: gamma 1.0, sRGB, text; image data split over many chunks.
    add("rgba8-gamma1", 8, 8, 6, 8, extra=[(b"gAMA", struct.pack(">I", 100000))])
    add("rgb8-gamma045-srgb", 8, 8, 2, 8,
        extra=[(b"gAMA", struct.pack(">I", 45455)), (b"sRGB", b"\x00"), (b"tEXt", b"Comment\x00zevo")])
    add("rgba8-split", 20, 20, 6, 8, split=9)

    # The premultiplication's own pixels: half alpha, nothing visible, full white.
    vector = [(200, 100, 50, 128), (17, 34, 51, 0), (255, 255, 255, 255), (1, 2, 3, 1)]
    data = png(len(vector), 1, 6, 8, lambda x, y: list(vector[x]))
    cases.append(("vectors", data, len(vector), 1, bytes(c for p in vector for c in p)))
    return cases


# ---------------------------------------------------------------------------------------------- BMP

def bmp(width, height, bits, rows, *, palette=None, compression=0, masks=None, info_size=40, top_down=False,
        colors_used=None, coded=None):
    """rows: the packed bytes of each row from the top; padding to 4 bytes is added here. coded: the
    pixel data as they are (run-length coded) instead."""
    stride = (width * bits + 31) // 32 * 4
    stored = list(rows) if top_down else list(reversed(rows))
    pixels = coded if coded is not None else b"".join(r + bytes(stride - len(r)) for r in stored)
    table = b""
    if masks is not None and info_size == 40:
        table += struct.pack("<" + "I" * len(masks), *masks)
    if palette is not None:
        table += b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    if colors_used is None:
        colors_used = len(palette) if palette is not None else 0
    info = struct.pack("<IiiHHIIiiII", info_size, width, -height if top_down else height, 1, bits, compression,
                       len(pixels), 2835, 2835, colors_used, 0)
    if info_size >= 52:
        fields = list(masks or ()) + [0] * 4
        info += struct.pack("<III", *fields[:3])
    if info_size >= 56:
        info += struct.pack("<I", fields[3])
    info += bytes(info_size - len(info))
    offset = 14 + len(info) + len(table)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return header + info + table + pixels


def bmp_cases():
    cases = []

    def rgb_pixel(x, y, salt):
        return value(x, y, salt, 8), value(x, y, salt + 1, 8), value(x, y, salt + 2, 8)

    # 24 bits: widths that need padding; top-down.
    for width, top_down in ((1, False), (2, False), (3, False), (5, True), (13, False)):
        height, salt = 4, len(cases) * 10
        rows, expected = [], bytearray()
        for y in range(height):
            row = bytearray()
            for x in range(width):
                r, g, b = rgb_pixel(x, y, salt)
                row += bytes((b, g, r))
                expected += bytes((r, g, b, 255))
            rows.append(bytes(row))
        name = f"bgr24-{width}x{height}" + ("-topdown" if top_down else "")
        cases.append((name, bmp(width, height, 24, rows, top_down=top_down), width, height, bytes(expected)))

    # 32 bits uncompressed: alpha bytes all zero (opaque), and real alpha kept as stored.
    for name, alpha_of in (("bgrx32-zero-alpha", lambda x, y: 0), ("bgra32-alpha", lambda x, y: value(x, y, 5, 8))):
        width, height = 6, 3
        rows, expected = [], bytearray()
        for y in range(height):
            row = bytearray()
            for x in range(width):
                r, g, b = rgb_pixel(x, y, 40)
                a = alpha_of(x, y)
                row += bytes((b, g, r, a))
                expected += bytes((r, g, b, a if name != "bgrx32-zero-alpha" else 255))
            rows.append(bytes(row))
        cases.append((name, bmp(width, height, 32, rows), width, height, bytes(expected)))

    # Palettes of 1, 4 and 8 bits, one with fewer colours than the depth allows.
    for bits, count in ((1, 2), (4, 16), (4, 11), (8, 256), (8, 37)):
        width, height = 19, 3
        palette = [rgb_pixel(i, 0, bits * 100 + count) for i in range(count)]
        rows, expected = [], bytearray()
        for y in range(height):
            indexes = [value(x, y, bits + count, 8) % count for x in range(width)]
            rows.append(pack_row(indexes, bits))
            for i in indexes:
                expected += bytes(palette[i]) + b"\xff"
        # A full palette says "0 colours used", meaning all of them.
        used = 0 if count == 1 << bits else count
        cases.append((f"palette{bits}-{count}", bmp(width, height, bits, rows, palette=palette, colors_used=used),
                      width, height, bytes(expected)))

    # Run-length coded palettes: runs, stored stretches (odd lengths padded), a skip by a delta, the
    # end-of-row and end-of-image marks. Skipped pixels keep index 0.
    for bits in (8, 4):
        width, height = 12, 4
        palette = [rgb_pixel(i, 7, bits) for i in range(16)]
        grid = [[0] * width for _ in range(height)]  # bottom row first
        data = bytearray()

        def run(y, x, count, index):
            for i in range(count):
                grid[y][x + i] = index if bits == 8 else (index >> 4 if i % 2 == 0 else index & 0xF)

        def stored(y, x, indexes):
            for i, v in enumerate(indexes):
                grid[y][x + i] = v

        run(0, 0, 5, 0x37 if bits == 4 else 3)
        data += bytes((5, 0x37 if bits == 4 else 3))
        stored(0, 5, [1, 2, 3, 4, 5, 6, 7])
        if bits == 8:
            data += bytes((0, 7, 1, 2, 3, 4, 5, 6, 7, 0))
        else:
            data += bytes((0, 7, 0x12, 0x34, 0x56, 0x70))
        data += bytes((0, 0))  # end of row 0
        run(1, 0, 6, 9 if bits == 8 else 0x9A)
        data += bytes((6, 9 if bits == 8 else 0x9A))
        data += bytes((0, 2, 2, 1))  # from (6, 1) 2 right and 1 up: to (8, 2)
        run(2, 8, 3, 11 if bits == 8 else 0xBB)
        data += bytes((3, 11 if bits == 8 else 0xBB, 0, 0))
        run(3, 0, 6, 14 if bits == 8 else 0xEE)
        data += bytes((6, 14 if bits == 8 else 0xEE, 0, 1))
        expected = bytearray()
        for y in reversed(range(height)):
            for x in range(width):
                expected += bytes(palette[grid[y][x]]) + b"\xff"
        file = bmp(width, height, bits, [], palette=palette, compression=1 if bits == 8 else 2, colors_used=16,
                   coded=bytes(data) + bytes(-len(data) % 4))
        cases.append((f"rle{bits}", file, width, height, bytes(expected)))

    def scaled(v, bits):
        return (v * 255 + ((1 << bits) - 1) // 2) // ((1 << bits) - 1)

    # 16 bits: 5-5-5 uncompressed, 5-6-5 bit fields.
    for name, masks, widths in (("rgb555", None, (5, 5, 5)), ("rgb565", (0xF800, 0x07E0, 0x001F), (5, 6, 5))):
        width, height = 7, 3
        rows, expected = [], bytearray()
        for y in range(height):
            row = bytearray()
            for x in range(width):
                r, g, b = (value(x, y, 60 + c, widths[c]) for c in range(3))
                word = (r << (widths[1] + widths[2])) | (g << widths[2]) | b
                row += struct.pack("<H", word)
                expected += bytes((scaled(r, widths[0]), scaled(g, widths[1]), scaled(b, widths[2]), 255))
            rows.append(bytes(row))
        cases.append((name, bmp(width, height, 16, rows, compression=3 if masks else 0, masks=masks), width, height,
                      bytes(expected)))

    # 32-bit bit fields with an alpha mask, in the 108- and 124-byte headers; without one after a 40-byte one.
    for name, info_size, masks in (("bitfields32-v4", 108, (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)),
                                   ("bitfields32-v5", 124, (0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF)),
                                   ("bitfields32-info40", 40, (0x00FF0000, 0x0000FF00, 0x000000FF))):
        width, height = 5, 4
        rows, expected = [], bytearray()
        for y in range(height):
            row = bytearray()
            for x in range(width):
                r, g, b = rgb_pixel(x, y, 80)
                a = value(x, y, 83, 8)
                shifts = [(m & -m).bit_length() - 1 for m in masks]
                word = (r << shifts[0]) | (g << shifts[1]) | (b << shifts[2])
                if len(masks) == 4:
                    word |= a << shifts[3]
                row += struct.pack("<I", word)
                expected += bytes((r, g, b, a if len(masks) == 4 else 255))
            rows.append(bytes(row))
        cases.append((name, bmp(width, height, 32, rows, compression=3, masks=masks, info_size=info_size), width,
                      height, bytes(expected)))
    return cases


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    lines = []
    for kind, cases in (("png", png_cases()), ("bmp", bmp_cases())):
        for name, data, width, height, expected in cases:
            (folder / f"{name}.{kind}").write_bytes(data)
            (folder / f"{name}.{kind}.rgba").write_bytes(expected)
            lines.append(f"{kind} {name}.{kind} {width} {height} {name}.{kind}.rgba")
    (folder / "manifest.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
