#!/usr/bin/env python3
# Draws the toolkit's own bitmaps as 24-bit .bmp files. Run it after changing a glyph; the .bmp
# files are committed so the build needs no Python.
#
# caption-glyphs.bmp: a 64 x 15 strip of four 16 x 15 glyphs for the caption bar and its pop-up,
# on magenta (the image lists that cut the strip take magenta as their mask colour):
#   0 push pin, 1 push pin under the mouse, 2 close, 3 close in the Aero look.
# menubar-icons.bmp: a 64 x 16 strip of the system commands' icons on the menu bar's system menu,
# on magenta: 0 restore, 1 minimize, 2 maximize, 3 close.
import os
import struct

MAGENTA = (0xFF, 0x00, 0xFF)
COLOURS = {
    ".": MAGENTA,
    "X": (0x00, 0x00, 0x00),        # outline
    "w": (0xFF, 0xFF, 0xFF),        # lit face of the hot pin
    "s": (0x80, 0x80, 0x80),        # shaded side of the pin head
    "a": (0x3C, 0x3C, 0x3C),        # the Aero cross: dark grey, not black
}

# A push pin seen from the side, its needle to the left: the caption's auto-hide glyph and the
# application menu's unpinned item.
PUSH_PIN = [
        "................",
        "................",
        "................",
        "................",
        ".........X......",
        ".........XXXXXX.",
        ".........X....X.",
        ".........X....X.",
        "..XXXXXXXX....X.",
        ".........XssssX.",
        ".........XXXXXX.",
        ".........X......",
        "................",
        "................",
        "................",
]

GLYPHS = [
    PUSH_PIN,   # 0 needle to the left, head to the right
    [   # 1 push pin under the mouse: the same pin with a lit head
        "................",
        "................",
        "................",
        "................",
        ".........X......",
        ".........XXXXXX.",
        ".........XwwwwX.",
        ".........XwwwwX.",
        "..XXXXXXXXwwwwX.",
        ".........XssssX.",
        ".........XXXXXX.",
        ".........X......",
        "................",
        "................",
        "................",
    ],
    [   # 2 close: a two-pixel cross
        "................",
        "................",
        "................",
        "....XX....XX....",
        ".....XX..XX.....",
        "......XXXX......",
        ".......XX.......",
        "......XXXX......",
        ".....XX..XX.....",
        "....XX....XX....",
        "................",
        "................",
        "................",
        "................",
        "................",
    ],
    [   # 3 close in the Aero look: a wider, softer cross
        "................",
        "................",
        "...aaa....aaa...",
        "....aaa..aaa....",
        ".....aaaaaa.....",
        "......aaaa......",
        "......aaaa......",
        ".....aaaaaa.....",
        "....aaa..aaa....",
        "...aaa....aaa...",
        "................",
        "................",
        "................",
        "................",
        "................",
    ],
]

SYSTEM_ICONS = [
    [   # 0 restore: two overlapping windows
        "................",
        "................",
        "................",
        ".....XXXXXXX....",
        ".....XXXXXXX....",
        ".....X.....X....",
        "...XXXXXXX.X....",
        "...XXXXXXX.X....",
        "...X.....XXX....",
        "...X.....X......",
        "...X.....X......",
        "...XXXXXXX......",
        "................",
        "................",
        "................",
        "................",
    ],
    [   # 1 minimize: a bar at the bottom
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "....XXXXXX......",
        "....XXXXXX......",
        "................",
        "................",
        "................",
        "................",
    ],
    [   # 2 maximize: one large window
        "................",
        "................",
        "................",
        "...XXXXXXXXX....",
        "...XXXXXXXXX....",
        "...X.......X....",
        "...X.......X....",
        "...X.......X....",
        "...X.......X....",
        "...X.......X....",
        "...X.......X....",
        "...XXXXXXXXX....",
        "................",
        "................",
        "................",
        "................",
    ],
    [   # 3 close: a two-pixel cross
        "................",
        "................",
        "................",
        "....XX....XX....",
        ".....XX..XX.....",
        "......XXXX......",
        ".......XX.......",
        "......XXXX......",
        ".....XX..XX.....",
        "....XX....XX....",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
    ],
]

WIDTH, HEIGHT = 16 * len(GLYPHS), 15


def write_bmp(path, pixel, width=WIDTH, height=HEIGHT):
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):    # bottom-up rows
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    image = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(image), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + image)


for glyph in GLYPHS:
    assert len(glyph) == HEIGHT and all(len(row) == 16 for row in glyph)
for glyph in SYSTEM_ICONS:
    assert len(glyph) == 16 and all(len(row) == 16 for row in glyph)

here = os.path.dirname(os.path.abspath(__file__))
write_bmp(os.path.join(here, "bitmaps", "caption-glyphs.bmp"),
          lambda x, y: COLOURS[GLYPHS[x // 16][y][x % 16]])
write_bmp(os.path.join(here, "bitmaps", "menubar-icons.bmp"),
          lambda x, y: COLOURS[SYSTEM_ICONS[x // 16][y][x % 16]], 16 * len(SYSTEM_ICONS), 16)

# ribbon-pins.bmp: a 32 x 16 strip of the pins of the application menu's pinnable items, on magenta:
# 0 pinned (the pin pushed in, seen from above), 1 not pinned (the pin lying on its side).
RIBBON_PINS = [
    [   # 0 pinned
        "................",
        "................",
        "................",
        ".....XXXXXX.....",
        ".....XssssX.....",
        ".....XssssX.....",
        ".....XssssX.....",
        "....XXXXXXXX....",
        "....XssssssX....",
        "....XXXXXXXX....",
        ".......XX.......",
        ".......XX.......",
        ".......XX.......",
        "................",
        "................",
        "................",
    ],
    PUSH_PIN + ["................"],   # 1 not pinned: the pin lying on its side
]
for glyph in RIBBON_PINS:
    assert len(glyph) == 16 and all(len(row) == 16 for row in glyph)
write_bmp(os.path.join(here, "bitmaps", "ribbon-pins.bmp"),
          lambda x, y: COLOURS[RIBBON_PINS[x // 16][y][x % 16]], 16 * len(RIBBON_PINS), 16)


# The docking stickers, written as RGB PNG resources. Pure green is transparent; no pixel of a
# shape is pure black, because the sticker windows take their regions (and their hit tests) from
# the runs of non-black pixels drawn on black.
#   sticker-cross.png (9451): the style 0 cross background, 43 x 43.
#   sticker-blue.png, sticker-olive.png, sticker-silver.png (9452-9454): the style 0 arrows and
#     centre per colour scheme, 120 x 109: top row top, bottom and centre; middle row right, left
#     and their highlighted forms; bottom row the highlighted top, bottom and centre.
#   sticker-flat.png (9455): every part of style 1, 161 x 122; frame-edge arrows on the left,
#     cross arrows in the middle (highlighted forms 61 rows lower), the centre and both cross
#     backgrounds on the right.
import zlib

GREEN = (0x00, 0xFF, 0x00)
STICKER_OUTLINE = (0x40, 0x40, 0x48)


def write_png(path, canvas):
    height, width = len(canvas), len(canvas[0])
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in canvas)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def new_canvas(width, height):
    return [[GREEN] * width for _ in range(height)]


def inside_box(x, y, left, top, right, bottom, cut=2):
    # A box with its corners cut, so the regions are not plain rectangles.
    if not (left <= x < right and top <= y < bottom):
        return False
    dx = min(x - left, right - 1 - x)
    dy = min(y - top, bottom - 1 - y)
    return dx + dy >= cut


def draw_arrow(canvas, rect, direction, face, arrow):
    # One arrow button: an outlined box, inset one pixel in its source rectangle, with a
    # triangle pointing at the side it docks to.
    left, top, right, bottom = rect[0] + 1, rect[1] + 1, rect[2] - 1, rect[3] - 1
    cx, cy = (left + right - 1) / 2, (top + bottom - 1) / 2
    size = min(right - left, bottom - top) // 3
    for y in range(top, bottom):
        for x in range(left, right):
            if not inside_box(x, y, left, top, right, bottom):
                continue
            edge = not inside_box(x, y, left + 1, top + 1, right - 1, bottom - 1)
            colour = STICKER_OUTLINE if edge else face
            # Distance along the arrow's direction from the tip, and across it.
            along, across = {"left": (x - (cx - size), y - cy), "right": ((cx + size) - x, y - cy),
                             "top": (y - (cy - size), x - cx), "bottom": ((cy + size) - y, x - cx)}[direction]
            if 0 <= along <= size * 1.5 and abs(across) <= along * 0.8:
                colour = arrow
            canvas[y][x] = colour


def draw_centre(canvas, rect, face, inner):
    left, top, right, bottom = rect[0] + 1, rect[1] + 1, rect[2] - 1, rect[3] - 1
    for y in range(top, bottom):
        for x in range(left, right):
            if not inside_box(x, y, left, top, right, bottom):
                continue
            edge = not inside_box(x, y, left + 1, top + 1, right - 1, bottom - 1)
            pane = left + 6 <= x < right - 6 and top + 6 <= y < bottom - 6
            canvas[y][x] = STICKER_OUTLINE if edge else inner if pane else face


def draw_cross_background(canvas, rect, face):
    # A plus sign joining the four arrows around the centre.
    left, top, right, bottom = rect
    arm = (right - left) // 3
    for y in range(top, bottom):
        for x in range(left, right):
            horizontal = top + arm - 2 <= y < bottom - arm + 2
            vertical = left + arm - 2 <= x < right - arm + 2
            if horizontal or vertical:
                canvas[y][x] = face


STICKER_SCHEMES = {  # face, highlighted face, arrow
    "blue": ((0xC8, 0xDC, 0xF8), (0xFF, 0xE0, 0x90), (0x20, 0x50, 0xB0)),
    "olive": ((0xDC, 0xE4, 0xB8), (0xFF, 0xE0, 0x90), (0x50, 0x68, 0x20)),
    "silver": ((0xE0, 0xE0, 0xEA), (0xFF, 0xE0, 0x90), (0x58, 0x58, 0x70)),
}


def classic_sticker(face, hot, arrow):
    canvas = new_canvas(120, 109)
    for (rect, direction) in (((0, 0, 43, 30), "top"), ((43, 0, 86, 30), "bottom"),
                              ((0, 33, 30, 76), "right"), ((30, 33, 60, 76), "left")):
        draw_arrow(canvas, rect, direction, face, arrow)
    for (rect, direction) in (((0, 76, 43, 106), "top"), ((43, 76, 86, 106), "bottom"),
                              ((60, 33, 90, 76), "right"), ((90, 33, 120, 76), "left")):
        draw_arrow(canvas, rect, direction, hot, arrow)
    draw_centre(canvas, (86, 0, 119, 33), face, arrow)
    draw_centre(canvas, (86, 76, 119, 109), hot, arrow)
    return canvas


def flat_sticker():
    face, hot, arrow = (0xF0, 0xF0, 0xF4), (0xB0, 0xD0, 0xF8), (0x30, 0x60, 0xC0)
    canvas = new_canvas(161, 122)
    parts = (((0, 29, 29, 61), "top"), ((29, 32, 61, 61), "left"), ((32, 0, 61, 32), "bottom"),
             ((0, 0, 32, 29), "right"), ((61, 29, 90, 59), "top"), ((90, 30, 120, 59), "left"),
             ((91, 0, 120, 30), "bottom"), ((62, 0, 92, 29), "right"))
    for (l, t, r, b), direction in parts:
        draw_arrow(canvas, (l, t, r, b), direction, face, arrow)
        draw_arrow(canvas, (l, t + 61, r, b + 61), direction, hot, arrow)
    draw_cross_background(canvas, (120, 0, 161, 41), (0x90, 0x98, 0xA8))
    draw_cross_background(canvas, (120, 41, 161, 82), (0x60, 0x90, 0xD0))
    draw_centre(canvas, (120, 82, 148, 111), face, arrow)
    return canvas


cross = new_canvas(43, 43)
draw_cross_background(cross, (0, 0, 43, 43), (0x90, 0x98, 0xA8))
write_png(os.path.join(here, "bitmaps", "sticker-cross.png"), cross)
for scheme, colours in STICKER_SCHEMES.items():
    write_png(os.path.join(here, "bitmaps", "sticker-%s.png" % scheme), classic_sticker(*colours))
write_png(os.path.join(here, "bitmaps", "sticker-flat.png"), flat_sticker())
