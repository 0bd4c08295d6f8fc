"""The C interface through Python's ctypes, on the real shared library.

TGA files that Pillow writes (raw and run-length; RGB, RGBA and greyscale;
either row order) are decoded from memory with tgaload_decode_memory and
must hold the pixels Pillow reads from the same bytes, and so must every
mode Pillow writes (colour-mapped and grey with alpha too) through
tgaload_decode_memory_rgba; a file cut short is refused with its status and
message, and tgaload_release nulls the buffer. The library loaded must be
of the version built (tgaload_version), and the records declared here of
the sizes tgaload_c.h states.

    python3 ctypes_decode_test.py DIRECTORY VERSION
    (DIRECTORY is searched for libtgaload.so; VERSION is "1.1.0")
"""

import ctypes
import io
import pathlib
import random
import sys
import unittest

from PIL import Image

GREY_AS_LUMINANCE = 0x1000
FORMATS = {"RGB": 0x1907, "RGBA": 0x1908, "L": 0x1909}
PIXEL_DATA_ENDS_EARLY = 10


class TgaloadImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int32),
        ("height", ctypes.c_int32),
        ("bytes_per_pixel", ctypes.c_int32),
        ("format", ctypes.c_uint32),
        ("size", ctypes.c_size_t),
        ("pixels", ctypes.POINTER(ctypes.c_uint8)),
        ("id_length", ctypes.c_uint8),
        ("color_map_type", ctypes.c_uint8),
        ("image_type", ctypes.c_uint8),
        ("color_map_first_entry", ctypes.c_int16),
        ("color_map_length", ctypes.c_uint16),
        ("color_map_entry_size", ctypes.c_uint8),
        ("x_origin", ctypes.c_int16),
        ("y_origin", ctypes.c_int16),
        ("pixel_depth", ctypes.c_uint8),
        ("image_descriptor", ctypes.c_uint8),
    ]


class TgaloadOptions(ctypes.Structure):
    _fields_ = [
        ("honour_origin", ctypes.c_bool),
        ("expand_colour_maps", ctypes.c_bool),
        ("expand_sixteen_bit", ctypes.c_bool),
        ("alpha_as_declared", ctypes.c_bool),
        ("four_channels", ctypes.c_bool),
        ("file_channel_order", ctypes.c_bool),
    ]


def load_library(directory):
    found = sorted(pathlib.Path(directory).rglob("libtgaload.so"))
    if not found:
        sys.exit(f"no libtgaload.so in {directory}")
    library = ctypes.CDLL(str(found[0]))
    library.tgaload_decode_memory.argtypes = [
        ctypes.c_void_p, ctypes.c_size_t, ctypes.c_uint32,
        ctypes.POINTER(TgaloadOptions), ctypes.POINTER(TgaloadImage)]
    library.tgaload_decode_memory.restype = ctypes.c_int
    library.tgaload_decode_memory_rgba.argtypes = [
        ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(TgaloadImage)]
    library.tgaload_decode_memory_rgba.restype = ctypes.c_int
    library.tgaload_version.argtypes = []
    library.tgaload_version.restype = ctypes.c_int
    library.tgaload_release.argtypes = [ctypes.POINTER(TgaloadImage)]
    library.tgaload_release.restype = None
    library.tgaload_status_message.argtypes = [ctypes.c_int]
    library.tgaload_status_message.restype = ctypes.c_char_p
    return library


def decode(data, options=None):
    """(status, image) for the bytes `data`, upright: bottom row first."""
    if options is None:
        options = TgaloadOptions(honour_origin=True)
    image = TgaloadImage()
    status = LIBRARY.tgaload_decode_memory(
        data, len(data), GREY_AS_LUMINANCE, ctypes.byref(options),
        ctypes.byref(image))
    return status, image


def pillow_tga(mode, width, height, compression, orientation):
    generator = random.Random(f"{mode}{width}{height}{compression}")
    picture = Image.new(mode, (width, height))
    channels = len(mode)
    # Runs of equal pixels as well as noise, so that run-length files hold
    # both kinds of packet.
    values = []
    for _ in range(width * height):
        if values and generator.random() < 0.5:
            values.append(values[-1])
        else:
            values.append(tuple(generator.randrange(256)
                                for _ in range(channels)))
    picture.putdata([v[0] if channels == 1 else v for v in values])
    out = io.BytesIO()
    picture.save(out, format="TGA", compression=compression,
                 orientation=orientation)
    return out.getvalue()


def pillow_palette_tga(compression, orientation):
    """A 7 x 5 colour-mapped file of a few colours, as Pillow writes one."""
    generator = random.Random(f"P{compression}{orientation}")
    colours = [tuple(generator.randrange(256) for _ in range(3))
               for _ in range(6)]
    picture = Image.new("RGB", (7, 5))
    picture.putdata([generator.choice(colours) for _ in range(35)])
    out = io.BytesIO()
    picture.quantize(colors=8).save(out, format="TGA",
                                    compression=compression,
                                    orientation=orientation)
    return out.getvalue()


class CtypesDecodeTest(unittest.TestCase):
    def test_pillow_files_decode_to_pillows_pixels(self):
        for mode in ("RGB", "RGBA", "L"):
            for compression in (None, "tga_rle"):
                for orientation in (1, -1):
                    for width, height in ((1, 1), (7, 5), (130, 3)):
                        name = f"{mode} {compression} {orientation} " \
                               f"{width}x{height}"
                        with self.subTest(name):
                            data = pillow_tga(mode, width, height,
                                              compression, orientation)
                            status, image = decode(data)
                            self.assertEqual(status, 0)
                            reference = Image.open(io.BytesIO(data))
                            reference = reference.convert(mode).transpose(
                                Image.Transpose.FLIP_TOP_BOTTOM)
                            expected = reference.tobytes()
                            self.assertEqual(
                                (image.width, image.height,
                                 image.bytes_per_pixel, image.format,
                                 image.size),
                                (width, height, len(mode), FORMATS[mode],
                                 len(expected)))
                            self.assertEqual(
                                ctypes.string_at(image.pixels, image.size),
                                expected)
                            LIBRARY.tgaload_release(ctypes.byref(image))
                            self.assertFalse(image.pixels)

    def test_every_mode_decodes_as_rgba_top_row_first(self):
        for mode in ("RGB", "RGBA", "L", "LA", "P"):
            for compression in (None, "tga_rle"):
                for orientation in (1, -1):
                    name = f"{mode} {compression} {orientation}"
                    with self.subTest(name):
                        if mode == "P":
                            data = pillow_palette_tga(compression, orientation)
                        else:
                            data = pillow_tga(mode, 7, 5, compression,
                                              orientation)
                        image = TgaloadImage()
                        status = LIBRARY.tgaload_decode_memory_rgba(
                            data, len(data), ctypes.byref(image))
                        self.assertEqual(status, 0)
                        expected = Image.open(io.BytesIO(data)).convert(
                            "RGBA").tobytes()
                        self.assertEqual((image.format, image.size),
                                         (FORMATS["RGBA"], len(expected)))
                        self.assertEqual(
                            ctypes.string_at(image.pixels, image.size),
                            expected)
                        LIBRARY.tgaload_release(ctypes.byref(image))

    def test_the_version_and_the_record_sizes(self):
        major, minor, patch = (int(part) for part in VERSION.split("."))
        self.assertEqual(LIBRARY.tgaload_version(),
                         major * 10000 + minor * 100 + patch)
        if ctypes.sizeof(ctypes.c_void_p) == 8:
            self.assertEqual(ctypes.sizeof(TgaloadImage), 48)
            self.assertEqual(ctypes.sizeof(TgaloadOptions), 6)

    def test_a_file_cut_short_is_refused(self):
        data = pillow_tga("RGB", 4, 4, None, -1)[:18 + 4 * 4 * 3 - 1]
        status, image = decode(data)
        self.assertEqual(status, PIXEL_DATA_ENDS_EARLY)
        self.assertEqual(LIBRARY.tgaload_status_message(status),
                         b"Pixel data ends early")
        self.assertFalse(image.pixels)

    def test_null_options_keep_the_files_row_order(self):
        data = pillow_tga("RGB", 2, 2, None, 1)  # top row first
        image = TgaloadImage()
        status = LIBRARY.tgaload_decode_memory(data, len(data), 0, None,
                                               ctypes.byref(image))
        self.assertEqual(status, 0)
        top_row = Image.open(io.BytesIO(data)).convert("RGB").tobytes()[:6]
        self.assertEqual(ctypes.string_at(image.pixels, 6), top_row)
        LIBRARY.tgaload_release(ctypes.byref(image))


if __name__ == "__main__":
    LIBRARY = load_library(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    unittest.main()
