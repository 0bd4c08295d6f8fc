#!/usr/bin/python3
"""Writes the block benchmark's inputs into the folder given: photographs
from scikit-image's data (Debian: python3-skimage), cut to whole 4 x 4
blocks, as 24-bit TGA files, and `mosaic.tga`, 4096 x 3072, the same
photographs tiled at their own scale, for the file-to-texture benchmark."""

import importlib.util
import os
import sys

from PIL import Image

NAMES = ["astronaut", "chelsea", "coffee", "rocket", "motorcycle_left",
         "motorcycle_right", "ihc"]


def photographs():
    module = importlib.util.find_spec("skimage")
    folder = os.path.join(os.path.dirname(module.origin), "data")
    for name in NAMES:
        path = os.path.join(folder, name + ".png")
        if not os.path.exists(path):
            continue
        image = Image.open(path).convert("RGB")
        width, height = image.size
        yield name, image.crop((0, 0, width - width % 4, height - height % 4))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    tiles = []
    for name, image in photographs():
        image.save(os.path.join(out, name + ".tga"))
        tiles.append(image)
    mosaic = Image.new("RGB", (4096, 3072))
    x = y = row = 0
    index = 0
    while y < 3072:
        tile = tiles[index % len(tiles)]
        index += 1
        mosaic.paste(tile, (x, y))
        row = max(row, tile.size[1])
        x += tile.size[0]
        if x >= 4096:
            x = 0
            y += row
            row = 0
    mosaic.save(os.path.join(out, "mosaic.tga"))


if __name__ == "__main__":
    main()
