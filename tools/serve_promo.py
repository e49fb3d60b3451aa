#!/usr/bin/env python3
"""Serves example cross-promotion tiles on 127.0.0.1, to look at the main menu's tiles by hand.

    python3 tools/serve_promo.py                       # any free port; prints the addresses
    python3 tools/serve_promo.py --port 8765 --list-out /tmp/promo.json
    wokstreet --promo /tmp/promo.json                  # in another shell

The files come from tests/fixtures/promo (or --dir): for each tile a picture (tile-N.png), a link
text (link-N.txt) and a status text (status-N.txt). promo.json there is the tile list with
"127.0.0.1:{port}" in its addresses; the server fills the port in, both for --list-out and for
GET /promo.json. Nothing here is needed at run time.

    python3 tools/serve_promo.py --write-fixtures      # regenerate the files of that folder

rewrites the pictures (small PNGs in the game's palette, written with zlib and struct only), the
texts and promo.json. Python standard library only.
"""

import argparse
import functools
import http.server
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_DIR = os.path.join(ROOT, "tests", "fixtures", "promo")
PORT_PLACEHOLDER = "{port}"

# --- fixtures ---------------------------------------------------------------------------------

PALETTE = {
    "cream": "#f6e7c9", "sand": "#e9c99a", "wood": "#c98f5a", "iron": "#3b3838",
    "noodle": "#f2c94c", "tomato": "#e4572e", "chili": "#c0392b", "greens": "#6ab04c",
    "soy": "#5b3a1e", "rice": "#fffaf0",
}

SIZE = 96  # pixels a side; the test decodes tile-1.png and checks this size


def rgb(name):
    h = PALETTE[name].lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def rounded_square(x, y, size, radius):
    """Signed distance to a rounded square filling the picture (negative inside)."""
    half = size / 2
    qx, qy = abs(x - half) - (half - radius), abs(y - half) - (half - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def ellipse(x, y, cx, cy, rx, ry):
    return (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * min(rx, ry)


def bowl_tile(x, y):
    """Noodles heaped in a wooden bowl."""
    if circle(x, y, 48, 50, 30) < 0 and y > 50:
        return "wood"
    if y > 56 and y < 62 and abs(x - 48) < 34:
        return "soy"
    for i in range(5):
        wave = 40 + 4 * math.sin((x + i * 7) / 5.0) - i * 3
        if abs(y - wave) < 1.6 and abs(x - 48) < 26 - i * 2:
            return "noodle"
    if ellipse(x, y, 48, 46, 26, 10) < 0:
        return "noodle"
    return None


def tomato_tile(x, y):
    """A ripe tomato with its leaves."""
    if ellipse(x, y, 40, 30, 10, 4) < 0 or ellipse(x, y, 56, 30, 10, 4) < 0:
        return "greens"
    if circle(x, y, 38, 44, 5) < 0:
        return "rice"  # the highlight, top-left as the light falls
    if ellipse(x, y, 48, 54, 28, 24) < 0:
        return "tomato"
    return None


def chili_tile(x, y):
    """A chili on a plate."""
    t = (x - 22) / 52.0
    if 0 <= t <= 1:
        centre = 44 + 14 * math.sin(t * math.pi * 0.9)
        if abs(y - centre) < 9 * (1 - t * 0.8):
            return "chili"
    if ellipse(x, y, 20, 40, 6, 3) < 0:
        return "greens"
    if circle(x, y, 48, 52, 38) < 0:
        return "rice"
    return None


TILES = [
    ("Noodle Rush", "sand", bowl_tile),
    ("Tomato Town", "cream", tomato_tile),
    ("Chili Dash", "sand", chili_tile),
]


def render(background, shape):
    """RGBA rows, 2x2 supersampled so the round edges are smooth."""
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    x, y = px + sx, py + sy
                    if rounded_square(x, y, SIZE, 16) > 0:
                        continue
                    name = shape(x, y) or background
                    r, g, b = rgb(name)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += 255
            covered = acc[3] // 255
            if covered:
                row += bytes((acc[0] // covered, acc[1] // covered, acc[2] // covered, acc[3] // 4))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)  # filter type 0 on every row
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write_fixtures(folder):
    os.makedirs(folder, exist_ok=True)
    links = []
    for n, (name, background, shape) in enumerate(TILES, start=1):
        with open(os.path.join(folder, f"tile-{n}.png"), "wb") as f:
            f.write(png(render(background, shape)))
        # Servers end texts with a line break; the game must cope with it.
        with open(os.path.join(folder, f"link-{n}.txt"), "w") as f:
            f.write(f"https://example.com/wokstreet-promo-{n}\n")
        with open(os.path.join(folder, f"status-{n}.txt"), "w") as f:
            f.write("1")
        base = f"http://127.0.0.1:{PORT_PLACEHOLDER}"
        links.append({
            "name": name,
            "TextUrl": f"{base}/link-{n}.txt",
            "statusUrl": f"{base}/status-{n}.txt",
            "ImageUrl": f"{base}/tile-{n}.png",
        })
    with open(os.path.join(folder, "promo.json"), "w") as f:
        json.dump({"links": links}, f, indent=2)
        f.write("\n")
    print(f"wrote {len(TILES)} tiles and promo.json to {folder}")


# --- server -----------------------------------------------------------------------------------


def filled_list(folder, port):
    with open(os.path.join(folder, "promo.json")) as f:
        return f.read().replace(PORT_PLACEHOLDER, str(port))


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.split("?")[0] == "/promo.json":
            body = filled_list(self.directory, self.server.server_address[1]).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()


def serve(folder, port, list_out):
    if not os.path.isfile(os.path.join(folder, "promo.json")):
        sys.exit(f"serve_promo: no promo.json in {folder} (run with --write-fixtures)")
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    port = server.server_address[1]
    listing = filled_list(folder, port)
    if list_out:
        with open(list_out, "w") as f:
            f.write(listing)
        print(f"tile list written to {list_out}")
    print(f"serving {folder} on http://127.0.0.1:{port}/")
    print(f"  tile list: http://127.0.0.1:{port}/promo.json")
    for record in json.loads(listing)["links"]:
        print(f"  {record['name']}:")
        for key in ("ImageUrl", "TextUrl", "statusUrl"):
            print(f"    {key:9} {record[key]}")
    if list_out:
        print(f"run the game with: --promo {list_out}")
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", default=DEFAULT_DIR, help="folder to serve (default: the test fixtures)")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (default: any free one)")
    parser.add_argument("--list-out", help="write the tile list with the real port to this file")
    parser.add_argument("--write-fixtures", action="store_true", help="regenerate the folder's files and exit")
    args = parser.parse_args()
    if args.write_fixtures:
        write_fixtures(args.dir)
    else:
        serve(args.dir, args.port, args.list_out)


if __name__ == "__main__":
    main()
