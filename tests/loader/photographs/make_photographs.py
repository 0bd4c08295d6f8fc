#!/usr/bin/python3
"""Writes the block tests' photographs: small crops of scikit-image's
sample photographs (Debian: python3-skimage), as 24-bit TGA files with
Pillow. Run from this folder; the files it writes are committed."""

import importlib.util
import os

from PIL import Image

# name, source, crop box (left, top, right, bottom)
CROPS = [
    ("astronaut_64x48.tga", "astronaut.png", (180, 60, 244, 108)),
    ("coffee_61x37.tga", "coffee.png", (200, 120, 261, 157)),
]


def main():
    module = importlib.util.find_spec("skimage")
    folder = os.path.join(os.path.dirname(module.origin), "data")
    for name, source, box in CROPS:
        image = Image.open(os.path.join(folder, source)).convert("RGB")
        image.crop(box).save(name)


if __name__ == "__main__":
    main()
