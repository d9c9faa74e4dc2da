#!/usr/bin/env python3
"""Reads a screen grab written by `xwd -root -silent` (24- or 32-bit ZPixmap), for end-to-end checks.

    screen.py colours FILE X Y W H [MIN_SHARE]   distinct colours of a region, most frequent first:
                                                 one line "RRGGBB count" each (colours that cover at least
                                                 MIN_SHARE of the region, default 0)
    screen.py contrast FILE X Y W H              the WCAG contrast ratio between the region's most frequent
                                                 colour (its background) and the colour furthest from it
    screen.py count FILE X Y W H RRGGBB TOL      pixels within TOL (per channel) of the colour
    screen.py span FILE X Y W H RRGGBB TOL MIN   "TOP BOTTOM": the first and the last pixel row of the region
                                                 (counted from its top) holding MIN or more pixels of the
                                                 colour, as for count; "-1 -1" when none does
    screen.py line FILE X Y W H                  the largest share (0 to 1) of one pixel row of the region
                                                 that contrasts (ratio 2 or more) with the region's most
                                                 frequent colour: a line drawn across it gives 1
    screen.py lines FILE X Y W H [MIN_CONTRAST]  how many lines of text the region shows: bands of pixel rows
                                                 holding a pixel of contrast MIN_CONTRAST (default 2) or more
                                                 against the region's most frequent colour, separated by rows
                                                 without one; 7 counts the primary text alone, not grey
                                                 placeholders or coloured symbols
    screen.py band FILE X Y W H                  the height in pixel rows of the region's first line of text
                                                 (the first of the bands `lines` counts): the height of its
                                                 glyphs
    screen.py bands FILE X Y W H [MIN_CONTRAST]  the lines of text `lines` counts, one a line: "TOP ROWS" the
                                                 first pixel row of the line on the screen and its height
    screen.py extents FILE X Y W H               the lines of text `lines` counts, one a line: "LEFT RIGHT" the
                                                 first and the last pixel column of the line that holds text
    screen.py tinted FILE X Y W H                the last pixel column of the region that holds a coloured pixel
                                                 (a symbol's, not text's grey), or -1
    screen.py lead FILE X Y W H                  what a line starts with: "W H GAP", the width and height of
                                                 its first mark (ink, contrast 1.5 or more against the
                                                 region's most frequent colour, up to 2 blank columns
                                                 inside) and the blank columns after it: a symbol before a
                                                 text is about as wide as high with a gap behind it, a word
                                                 is wider than high
    screen.py hash FILE X Y W H                  a digest of the region's pixels, to tell whether it changed
    screen.py differ FILE OTHER X Y W H          how many of the region's pixels differ between two grabs
    screen.py shifted FILE OTHER X Y W H MAX     how far down (0 to MAX pixel rows) the region of FILE shows
                                                 unchanged in OTHER: the smallest such distance, or -1 when it
                                                 shows nowhere (covered or changed)
    screen.py png FILE OUT                       the whole grab as a PNG, for a person to look at
    screen.py still X Y W H SPAN_MS LIMIT_MS     grabs the screen (of $DISPLAY) again and again until the region
                                                 has held still for SPAN_MS: no grab in that span differs from
                                                 the span's first by more than 80 pixels (a caret's blink);
                                                 ends 1 when that has not happened LIMIT_MS from the start.
                                                 One process for the whole wait: on a busy machine starting
                                                 Python for each look costs more than the look.
    screen.py changed FILE X Y W H LIMIT_MS      grabs the screen until the region differs from FILE's; ends 1
                                                 when it still shows the same LIMIT_MS from the start
"""
import functools
import hashlib
import struct
import subprocess
import sys
import time
import zlib
from collections import Counter


def read_xwd(path):
    with open(path, "rb") as f:
        return parse_xwd(f.read())


def parse_xwd(data):
    header_size = struct.unpack(">I", data[0:4])[0]
    fields = struct.unpack(">25I", data[0:100])
    if fields[1] != 7:  # file version; a little-endian writer swaps every field
        fields = struct.unpack("<25I", data[0:100])
    (_, _, fmt, depth, width, height, _, byte_order, _, _, _, bits_per_pixel, bytes_per_line, _,
     red_mask, green_mask, blue_mask, _, ncolors, _, _, _, _, _, _) = fields
    if fmt != 2 or bits_per_pixel not in (24, 32):
        sys.exit(f"unsupported xwd: format {fmt}, {bits_per_pixel} bits per pixel")
    offset = header_size + ncolors * 12
    pixels = data[offset:offset + bytes_per_line * height]
    step = bits_per_pixel // 8

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = (shift(red_mask), shift(green_mask), shift(blue_mask))
    order = "<" if byte_order == 0 else ">"
    unpack = struct.Struct(order + "I").unpack_from

    def pixel(x, y):
        at = y * bytes_per_line + x * step
        if step == 4:
            value = unpack(pixels, at)[0]
        else:
            b = pixels[at:at + 3]
            value = int.from_bytes(b, "little" if byte_order == 0 else "big")
        return ((value >> shifts[0]) & 0xFF, (value >> shifts[1]) & 0xFF, (value >> shifts[2]) & 0xFF)

    def rows(x, y, w, h):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(width, x + w), min(height, y + h)
        for py in range(y0, y1):
            start = py * bytes_per_line + x0 * step
            yield pixels[start:start + (x1 - x0) * step]

    pixel.rows = rows
    pixel.step = step
    return width, height, pixel


def differing(first, second, x, y, w, h):
    """How many of the region's pixels differ between two grabs (their `pixel` readers)."""
    step = first.step
    return sum(1 for a, b in zip(first.rows(x, y, w, h), second.rows(x, y, w, h)) if a != b
               for i in range(0, len(a), step) if a[i:i + step] != b[i:i + step])


def grab_screen():
    """The whole screen, read as read_xwd reads a file. xwd dies of an X error when a window closes while it
    reads the windows (see Support/window_search.sh): such a grab is taken again."""
    for _ in range(50):
        done = subprocess.run(["xwd", "-root", "-silent"], capture_output=True)
        if b"X Error" not in done.stderr:
            if done.returncode != 0:
                sys.exit(done.stderr.decode(errors="replace"))
            return parse_xwd(done.stdout)[2]
    sys.exit("xwd failed with an X error 50 times in a row")


def hold_still(x, y, w, h, span_ms, limit_ms):
    """Whether the region holds still for span_ms within limit_ms (see `still`)."""
    start = time.monotonic()
    since, reference = start, grab_screen()
    while True:
        time.sleep(0.1)
        current, now = grab_screen(), time.monotonic()
        if differing(current, reference, x, y, w, h) > 80:
            since, reference = now, current
        elif (now - since) * 1000 >= span_ms:
            return True
        if (now - start) * 1000 >= limit_ms:
            return False


def changes(path, x, y, w, h, limit_ms):
    """Whether the region comes to differ from the grab in `path` within limit_ms (see `changed`)."""
    start, before = time.monotonic(), list(read_xwd(path)[2].rows(x, y, w, h))
    while True:
        if list(grab_screen().rows(x, y, w, h)) != before:
            return True
        if (time.monotonic() - start) * 1000 >= limit_ms:
            return False
        time.sleep(0.1)


def clipped(path, x, y, w, h):
    width, height, pixel = read_xwd(path)
    return pixel, range(max(0, x), min(width, x + w)), range(max(0, y), min(height, y + h))


def region(path, x, y, w, h):
    width, height, pixel = read_xwd(path)
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(width, x + w), min(height, y + h)
    return Counter(pixel(px, py) for py in range(y0, y1) for px in range(x0, x1))


# Grabs hold few distinct colours: each pair's ratio is worked out once, not once for every pixel.
@functools.lru_cache(maxsize=None)
def luminance(rgb):
    def channel(c):
        c = c / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


@functools.lru_cache(maxsize=None)
def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def text_bands(path, x, y, w, h, min_contrast=2):
    """The bands of pixel rows that hold text, as (first row, rows) pairs from the top."""
    width, height, pixel = read_xwd(path)
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(width, x + w), min(height, y + h)
    background = region(path, x, y, w, h).most_common(1)[0][0]
    bands = []
    inside = False
    for py in range(y0, y1):
        ink = any(contrast(pixel(px, py), background) >= min_contrast for px in range(x0, x1))
        if ink and not inside:
            bands.append([py, 0])
        if ink:
            bands[-1][1] += 1
        inside = ink
    return bands


def text_lines(path, x, y, w, h, min_contrast=2):
    return len(text_bands(path, x, y, w, h, min_contrast))


def text_extents(path, x, y, w, h):
    """The first and last pixel column holding text of each band of `text_bands`."""
    width, height, pixel = read_xwd(path)
    x0, x1 = max(0, x), min(width, x + w)
    background = region(path, x, y, w, h).most_common(1)[0][0]
    extents = []
    for top, rows in text_bands(path, x, y, w, h):
        ink = [px for px in range(x0, x1)
               if any(contrast(pixel(px, py), background) >= 2 for py in range(top, top + rows))]
        extents.append((ink[0], ink[-1]))
    return extents


def last_tinted_column(path, x, y, w, h):
    pixel, xs, ys = clipped(path, x, y, w, h)
    tinted = [px for px in xs if any(max(pixel(px, py)) - min(pixel(px, py)) > 80 for py in ys)]
    return tinted[-1] if tinted else -1


def lead(path, x, y, w, h):
    """The first mark of a line, from the left: (width, height, blank columns after it)."""
    pixel, xs, ys = clipped(path, x, y, w, h)
    background = region(path, x, y, w, h).most_common(1)[0][0]
    ink_rows = [[py for py in ys if contrast(pixel(px, py), background) >= 1.5] for px in xs]
    columns = [i for i, rows in enumerate(ink_rows) if rows]
    if not columns:
        return 0, 0, 0
    first = last = columns[0]
    for column in columns[1:]:
        if column - last > 3:
            break
        last = column
    later = [c for c in columns if c > last]
    gap = (later[0] if later else len(ink_rows)) - last - 1
    rows = [py for rows in ink_rows[first:last + 1] for py in rows]
    return last - first + 1, max(rows) - min(rows) + 1, gap


def write_png(path, out):
    width, height, pixel = read_xwd(path)
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 6)))
        f.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    command, path = argv[1], argv[2]
    if command == "still":
        x, y, w, h, span_ms, limit_ms = (int(v) for v in argv[2:8])
        sys.exit(0 if hold_still(x, y, w, h, span_ms, limit_ms) else 1)
    if command == "changed":
        x, y, w, h, limit_ms = (int(v) for v in argv[3:8])
        sys.exit(0 if changes(path, x, y, w, h, limit_ms) else 1)
    if command == "png":
        write_png(path, argv[3])
        return
    if command == "differ":
        x, y, w, h = (int(v) for v in argv[4:8])
        print(differing(read_xwd(path)[2], read_xwd(argv[3])[2], x, y, w, h))
        return
    if command == "shifted":
        x, y, w, h, most = (int(v) for v in argv[4:9])
        first, second = read_xwd(path)[2], read_xwd(argv[3])[2]
        wanted = list(first.rows(x, y, w, h))
        print(next((dy for dy in range(most + 1) if list(second.rows(x, y + dy, w, h)) == wanted), -1))
        return
    x, y, w, h = (int(v) for v in argv[3:7])
    if command == "lines":
        print(text_lines(path, x, y, w, h, float(argv[7]) if len(argv) > 7 else 2))
        return
    if command == "bands":
        for top, rows in text_bands(path, x, y, w, h, float(argv[7]) if len(argv) > 7 else 2):
            print(top, rows)
        return
    if command == "extents":
        for left, right in text_extents(path, x, y, w, h):
            print(left, right)
        return
    if command == "tinted":
        print(last_tinted_column(path, x, y, w, h))
        return
    if command == "band":
        bands = text_bands(path, x, y, w, h)
        print(bands[0][1] if bands else 0)
        return
    if command == "lead":
        print("%d %d %d" % lead(path, x, y, w, h))
        return
    if command == "hash":
        digest = hashlib.md5()
        for row in read_xwd(path)[2].rows(x, y, w, h):
            digest.update(row)
        print(digest.hexdigest())
        return
    if command == "span":
        target = tuple(int(argv[7][i:i + 2], 16) for i in (0, 2, 4))
        tolerance, least = int(argv[8]), int(argv[9])
        pixel, xs, ys = clipped(path, x, y, w, h)
        held = [py - y for py in ys
                if sum(all(abs(a - b) <= tolerance for a, b in zip(pixel(px, py), target)) for px in xs) >= least]
        print("%d %d" % (held[0], held[-1]) if held else "-1 -1")
        return
    counts = region(path, x, y, w, h)
    total = sum(counts.values()) or 1
    if command == "colours":
        min_share = float(argv[7]) if len(argv) > 7 else 0.0
        for rgb, n in counts.most_common():
            if n / total >= min_share:
                print("%02x%02x%02x %d" % (*rgb, n))
    elif command == "contrast":
        background = counts.most_common(1)[0][0]
        furthest = max(counts, key=lambda rgb: contrast(rgb, background))
        print("%.2f" % contrast(furthest, background))
    elif command == "line":
        background = counts.most_common(1)[0][0]
        pixel, xs, ys = clipped(path, x, y, w, h)
        shares = [sum(contrast(pixel(px, py), background) >= 2 for px in xs) / (len(xs) or 1) for py in ys]
        print("%.2f" % max(shares, default=0))
    elif command == "count":
        target = tuple(int(argv[7][i:i + 2], 16) for i in (0, 2, 4))
        tolerance = int(argv[8])
        print(sum(n for rgb, n in counts.items()
                  if all(abs(a - b) <= tolerance for a, b in zip(rgb, target))))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
