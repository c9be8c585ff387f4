"""Minimal reader of indexed, non-interlaced PNG files (standard library only)."""

import struct
import zlib


class Png:
    def __init__(self, width, height, rows, palette, text=None):
        self.width = width
        self.height = height
        self.rows = rows  # list of lists of palette indices
        self.palette = palette  # list of (r, g, b)
        self.text = text or {}  # keyword -> text, from tEXt (Latin-1), zTXt and iTXt (UTF-8) chunks

    def pixel(self, row, col):
        return self.rows[row][col]


def _unfilter(data, width_bytes, height, bpp):
    rows = []
    prev = bytearray(width_bytes)
    pos = 0
    for _ in range(height):
        kind = data[pos]
        line = bytearray(data[pos + 1:pos + 1 + width_bytes])
        pos += 1 + width_bytes
        for i in range(width_bytes):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
            elif kind != 0:
                raise ValueError("bad PNG filter type %d" % kind)
        rows.append(line)
        prev = line
    return rows


def _text_chunk(kind, body):
    """(keyword, text) of a tEXt, zTXt or iTXt chunk."""
    keyword, _, rest = body.partition(b"\0")
    if kind == b"tEXt":
        return keyword.decode("latin-1"), rest.decode("latin-1")
    if kind == b"zTXt":
        return keyword.decode("latin-1"), zlib.decompress(rest[1:]).decode("latin-1")
    compressed, _method = rest[0], rest[1]
    _language, _, rest = rest[2:].partition(b"\0")
    _translated, _, text = rest.partition(b"\0")
    return keyword.decode("latin-1"), (zlib.decompress(text) if compressed else text).decode("utf-8")


def read_png(path):
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    pos = 8
    idat = b""
    palette = []
    text = {}
    header = None
    while pos < len(blob):
        length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
        body = blob[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", blob[pos + 8 + length:pos + 12 + length])[0]
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("%s: bad CRC in chunk %r" % (path, kind))
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind in (b"tEXt", b"zTXt", b"iTXt"):
            key, value = _text_chunk(kind, body)
            text[key] = value
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if colour_type != 3 or interlace != 0:
        raise ValueError("%s: not a non-interlaced indexed PNG (type %d)" % (path, colour_type))
    width_bytes = (width * depth + 7) // 8
    lines = _unfilter(zlib.decompress(idat), width_bytes, height, 1)
    per_byte = 8 // depth
    mask = (1 << depth) - 1
    rows = []
    for line in lines:
        if depth == 8:
            rows.append(list(line))
        else:
            rows.append([(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & mask
                         for x in range(width)])
    return Png(width, height, rows, palette, text)
