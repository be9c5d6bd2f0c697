#!/usr/bin/env python3
"""Draws the Warderlyn icons: a shield with a keyhole (Install Warderlyn: with a download arrow).

iconTemplate.png is the menu-bar template (1024 x 1024, black with varying transparency); the
coloured set serves packaging, and hicolor/ holds both programs' icons at the sizes Linux desktops
ask for, named after the programs' identifiers (scripts/install-desktop-entries.sh installs them).
Run by hand when the artwork changes; the outputs are committed.
"""
import math
import struct
import zlib
from pathlib import Path

ICONS = Path(__file__).resolve().parent.parent / "icons"


def shield_coverage(x, y):
    """Signed distance-like coverage of the shield outline at unit coordinates (0..1)."""
    cx = x - 0.5
    # Upper body: a rounded top; lower body tapers to a point at y = 0.92.
    top, bottom = 0.08, 0.92
    if y < top or y > bottom:
        return 0.0
    if y < 0.55:
        half = 0.40 - 0.06 * ((0.55 - y) / 0.47) ** 3
    else:
        t = (y - 0.55) / (bottom - 0.55)
        half = 0.40 * math.cos(t * math.pi / 2) ** 0.9
    # Slight notch at the top centre.
    notch = 0.03 * math.exp(-((cx / 0.12) ** 2))
    if y < top + notch:
        return 0.0
    return 1.0 if abs(cx) <= half else 0.0


def keyhole(x, y):
    cx, cy = x - 0.5, y - 0.44
    if cx * cx + cy * cy <= 0.085 ** 2:
        return True
    return abs(cx) <= 0.035 + 0.03 * max(0.0, (y - 0.44) / 0.22) and 0.44 <= y <= 0.68


def download_arrow(x, y):
    cx = x - 0.5
    shaft = abs(cx) <= 0.045 and 0.26 <= y <= 0.52
    head = 0.46 <= y <= 0.64 and abs(cx) <= 0.15 * (0.64 - y) / 0.18
    tray = abs(cx) <= 0.15 and 0.69 <= y <= 0.735
    return shaft or head or tray


HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
PROGRAMS = {"com.warderlyn.desktop": keyhole, "com.warderlyn.installer": download_arrow}


def render(size, colour, cut_out=keyhole):
    samples = 4 if size <= 256 else 2
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            cover = 0
            hole = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    if shield_coverage(x, y):
                        cover += 1
                        if cut_out(x, y):
                            hole += 1
            n = samples * samples
            alpha = (cover - hole) / n
            if colour:
                r, g, b = 0x56, 0xF3, 0xC7
                depth = 0.65 + 0.35 * (1 - py / size)
                row += bytes([int(r * depth), int(g * depth), int(b * depth), int(alpha * 255)])
            else:
                row += bytes([0, 0, 0, int(alpha * 255)])
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icns(images):
    body = b"".join(kind + struct.pack(">I", len(data) + 8) + data for kind, data in images)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset + len(blobs))
        blobs += data
    return header + entries + blobs


def main():
    ICONS.mkdir(exist_ok=True)
    (ICONS / "iconTemplate.png").write_bytes(render(1024, colour=False))
    sizes = {size: render(size, colour=True) for size in (32, 128, 256, 512, 1024)}
    (ICONS / "32x32.png").write_bytes(sizes[32])
    (ICONS / "128x128.png").write_bytes(sizes[128])
    (ICONS / "128x128@2x.png").write_bytes(sizes[256])
    (ICONS / "icon.icns").write_bytes(icns([(b"ic07", sizes[128]), (b"ic08", sizes[256]),
                                            (b"ic09", sizes[512]), (b"ic10", sizes[1024])]))
    (ICONS / "icon.ico").write_bytes(ico([(32, sizes[32]), (128, sizes[128]), (256, sizes[256])]))
    for identifier, cut_out in PROGRAMS.items():
        for size in HICOLOR_SIZES:
            folder = ICONS / "hicolor" / f"{size}x{size}" / "apps"
            folder.mkdir(parents=True, exist_ok=True)
            image = sizes[size] if cut_out is keyhole and size in sizes else render(size, True, cut_out)
            (folder / f"{identifier}.png").write_bytes(image)


if __name__ == "__main__":
    main()
