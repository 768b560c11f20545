#!/usr/bin/env python3
"""Writes the seed corpus of the image fuzzer into corpus/image.

Seeds named "ok-..." are pictures the decoder must take; "bad-..." ones are damaged,
of another format or beyond the size limits. Inputs the fuzzer found are added here
too, so that a new run keeps them. PNGs are
written here with zlib; JPEGs come from SDL_image's encoder (through ctypes), and
their damaged variants are edits of those bytes.

    python3 tests/fuzz/make_image_corpus.py
"""
import base64
import ctypes
import ctypes.util
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "image")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, colour, rows, interlace=0, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def adam7_rows(width, height, bytes_per_pixel, pixel):
    """The rows of the seven passes of an interlaced picture of one pixel value."""
    rows = []
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    for x0, y0, dx, dy in passes:
        cols = len(range(x0, width, dx))
        for _ in range(y0, height, dy):
            if cols:
                rows.append(pixel * cols)
    return rows


def sdl_jpeg(width, height, quality):
    sdl = ctypes.CDLL(ctypes.util.find_library("SDL2-2.0") or "libSDL2-2.0.so.0")
    img = ctypes.CDLL(ctypes.util.find_library("SDL2_image-2.0") or "libSDL2_image-2.0.so.0")
    sdl.SDL_CreateRGBSurfaceWithFormat.restype = ctypes.c_void_p
    sdl.SDL_CreateRGBSurfaceWithFormat.argtypes = [ctypes.c_uint32, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_uint32]
    img.IMG_SaveJPG.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    sdl.SDL_FreeSurface.argtypes = [ctypes.c_void_p]

    class Surface(ctypes.Structure):
        _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int),
                    ("h", ctypes.c_int), ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]

    rgba32 = 0x16762004  # SDL_PIXELFORMAT_ABGR8888: R, G, B, A in memory on little-endian machines
    surface = sdl.SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, rgba32)
    s = Surface.from_address(surface)
    for y in range(height):
        row = bytes((x * 40 % 256, y * 60 % 256, 128, 255)[c] for x in range(width) for c in range(4))
        ctypes.memmove(s.pixels + y * s.pitch, row, len(row))
    path = os.path.join(OUT, ".tmp.jpg")
    assert img.IMG_SaveJPG(surface, path.encode(), quality) == 0
    sdl.SDL_FreeSurface(surface)
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))

    write("ok-gray1.png", png(1, 1, 8, 0, [b"\x80"]))
    write("ok-gray-alpha.png", png(2, 2, 8, 4, [b"\x10\xff\x20\x80"] * 2))
    write("ok-rgb.png", png(3, 2, 8, 2, [b"\xff\x00\x00\x00\xff\x00\x00\x00\xff"] * 2))
    write("ok-rgba.png", png(2, 3, 8, 6, [b"\x01\x02\x03\x04\x05\x06\x07\x08"] * 3))
    palette = chunk(b"PLTE", b"\x00\x00\x00\xff\xff\xff\xff\x00\x00") + chunk(b"tRNS", b"\x00\xff\x80")
    write("ok-palette.png", png(4, 2, 2, 3, [b"\x1b", b"\x86"], extra=palette))
    write("ok-rgb16.png", png(2, 1, 16, 2, [b"\x12\x34" * 6]))
    write("ok-bits1.png", png(9, 2, 1, 0, [b"\xaa\x80", b"\x55\x00"]))
    write("ok-interlaced.png", png(5, 5, 8, 2, adam7_rows(5, 5, 3, b"\x10\x20\x30"), interlace=1))
    good = png(4, 4, 8, 6, [b"\x40\x80\xc0\xff" * 4] * 4)
    write("bad-truncated.png", good[: len(good) // 2])
    write("bad-header-only.png", good[:20])
    write("bad-crc.png", good[:29] + b"\x00\x00\x00\x00" + good[33:])
    write("bad-huge.png", png(16384, 16384, 8, 6, [b""]))
    write("bad-wide.png", png(4097, 1, 8, 0, [b"\x00" * 4097]))
    write("bad-zero.png", png(0, 3, 8, 0, [b""]))
    write("bad-no-idat.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 0, 0, 0, 0)) +
          chunk(b"IEND", b""))
    write("bad-depth.png", png(2, 2, 7, 2, [b"\x00" * 6] * 2))

    jpeg = sdl_jpeg(8, 6, 90)
    sof = jpeg.index(b"\xff\xc0")
    write("ok-baseline.jpg", jpeg)
    write("ok-odd-size.jpg", sdl_jpeg(13, 7, 50))
    write("bad-truncated.jpg", jpeg[: len(jpeg) * 3 // 4])
    write("bad-no-frame.jpg", b"\xff\xd8\xff\xd9")
    write("bad-zero.jpg", jpeg[: sof + 5] + b"\x00\x00\x00\x00" + jpeg[sof + 9:])
    write("bad-huge.jpg", jpeg[: sof + 5] + b"\xea\x60\xea\x60" + jpeg[sof + 9:])
    write("bad-progressive-header.jpg", jpeg[: sof + 1] + b"\xc2" + jpeg[sof + 2:])
    write("bad-garbage.jpg", jpeg[:20] + b"\x12\x34" + jpeg[20:])
    scan = jpeg.index(b"\xff\xda")
    scan_header = jpeg[scan: scan + 2 + struct.unpack(">H", jpeg[scan + 2: scan + 4])[0]]
    write("bad-many-scans.jpg", jpeg[:-2] + scan_header * 101 + b"\xff\xd9")
    write("bad-gif.png", b"GIF89a\xff\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x00;")
    write("bad-svg.png", b'<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>')
    write("bad-bmp.png", b"BM" + b"\x00" * 52)
    # Found by the fuzzer: a tRNS chunk that claims more bytes than the file has.
    write("bad-overlong-chunk.png", base64.b64decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAQAAAACAgMAAAACxpXwAAAACVBMVEUAAAD/////AADNXrecAAD/0HRSTlMA/4CEAAAADUlIRFJE"
        "QVR4nGOQZmgDAADbAP/Y/6La/07eAAAAADtJRU5ErkJggg=="))


if __name__ == "__main__":
    main()
