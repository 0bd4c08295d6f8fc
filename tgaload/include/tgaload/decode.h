// tgaload/decode.h - the decode core of tgaload: TGA files into pixel
// buffers, with no OpenGL
//
// Nothing here calls OpenGL or GLU or prints: no OpenGL header is included,
// and the pixel formats are given as constants of their own (the values
// OpenGL gives them). tgaload/tgaload.h includes this header and adds the
// OpenGL layer: the load functions, the upload and the compression probe.
//
// OWNERSHIP OF PIXELS
//
// `pixels` is a buffer from the C heap holding `imageSize` bytes, owned by
// the record: from malloc, calloc or realloc, or, for large images, from
// posix_memalign (aligned for huge pages). free() releases any of them, as
// releaseTargaPixels does. It is allocated a few bytes longer, since GLU's
// mipmap scaling may read a pixel past the end. Every load
// and decode sets it to null first without freeing what it held, so release a
// kept buffer (releaseTargaPixels) before loading into the same record again.
// releaseTargaPixels frees the buffer and sets `pixels` to null, so
// releasing twice is harmless.
//
// On Windows every buffer comes from malloc, calloc or realloc of the C
// runtime tgaload is built with (MinGW-w64's msvcrt.dll). free() releases it
// only in code that uses that same runtime: a program built with another
// (MSVC's ucrtbase.dll, a debug runtime) must release with
// releaseTargaPixels. Nor may _aligned_free or HeapFree release it.
//
// PIXEL LAYOUT
//
// Rows follow each other with no gap, in the order the file stores them: the
// file's first row is the texture's first row (t = 0), unless a decode asks
// for honourOrigin or topRowFirst. The image descriptor's origin bits are kept
// in the record. 3-byte pixels become R,G,B and 4-byte pixels R,G,B,A: bytes 0
// and 2 of each are exchanged (a decode with fileChannelOrder keeps colour
// pixels as the file has them, B,G,R(,A)). Greyscale pixels are stored as
// read; greyscale of 24 bits or more is refused (unsupportedGreyscaleDepth).
//
// LUMINANCE-ALPHA
//
// Greyscale of 2 bytes a pixel (types 3 and 11 at 16 bits, what image
// editors write for grey with alpha) is grey then alpha: its format is
// GL_LUMINANCE_ALPHA, whichever grey flag is given (one is still required),
// in loadTargaImage as in the decode functions, so that an upload reads
// each pixel's two bytes as grey and alpha.
//
// READING
//
// A read, an open or the wait for a FIFO's writer cut short by a signal is
// taken up again. Files are opened close-on-exec. A file's size is trusted to
// refuse a short file before allocating only when it is a regular file that
// reports a size; from a pipe or a file that reports none (under /proc), the
// buffer grows with the data that has arrived, up to imageSize. From a pipe, a
// FIFO or a terminal, nothing past the image is read: a decode returns as soon
// as the image has arrived, whether or not the writer keeps its end open, and
// what follows the image (its extension area and footer too) stays in the
// stream for the next reader. A footer is the last 26 bytes of a file, so it is
// looked for only where the end is known: memory, and a regular file that
// reports its size. A pipe, a FIFO, a terminal or a file that reports size 0
// shows no end, so neither alphaAsDeclared nor inspectTargaFile reads a footer
// there, and alpha is judged as in a file without an extension area.
//
// On Windows a path is UTF-8 too, so a name of any letters opens (one that
// is not UTF-8 is taken in the system's code page, as fopen takes it), and
// files open through the wide API, not inherited by programs the process
// starts. Streams from the caller are read as on any system.
//
// THREADS
//
// No call starts a thread or changes signal dispositions. The functions
// declared here touch no shared state: any thread, several at once with
// different records.
//
// CANCELLATION
//
// The calls that read a file are cancellation points (pthread_cancel), and
// only where they wait for bytes: decodeTargaFile and inspectTargaFile
// where they wait for a FIFO's writer (poll) and where they read the file
// (read, pread), and readTargaHeader, readTargaPixels, decodeRlePixels and
// decodeRlePacket, where they read their stream. Opening and closing a file
// are not: both hold cancellation off, and a FIFO opens without waiting
// for its writer, so that a cancel never finds a descriptor without its
// owner. decodeTargaMemory, inspectTargaMemory, allocateZeroed,
// storeRlePixel and releaseTargaPixels have none. A call cancelled at one
// releases what it holds as the thread unwinds: the descriptor
// decodeTargaFile or inspectTargaFile opened and every buffer, the
// decoder's and the one readTargaPixels allocated (`pixels` is left null). What
// the caller owns is the caller's: its stream, and a buffer it handed in. The
// library is built with exceptions on, as glibc runs destructors by unwinding.
//
// writeTargaFile is a cancellation point where it writes the temporary file
// and where it flushes it to disk (write, fsync), and nowhere else: creating
// the temporary file, closing it, the rename and the folder's flush hold
// cancellation off (a cancel that arrives meanwhile is acted on at the
// caller's next cancellation point). A write cancelled at one closes the
// file, removes it and frees every buffer as the thread unwinds, leaving
// the destination as it was. encodeTargaMemory and encodeTargaBound have
// none.

#ifndef TGALOAD_DECODE_H
#define TGALOAD_DECODE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// TGALOAD_VERSION_MAJOR, _MINOR, _PATCH: the version built against.
#include "tgaload/version.h"

// TGALOAD_API: marks the public API.
#include "tgaload/api.h"

// ---------------------------------------------------------------------------
// Image record

// The description of one image: the twelve TGA header fields in file order,
// then the derived sizes and the OpenGL pixel format.
struct TargaInfo {
  std::uint8_t idLength;            // bytes of image ID after the header
  std::uint8_t colorMapType;        // 1 when a colour map follows the ID
  std::uint8_t imageType;           // 2/10 true colour, 3/11 grey, 1/9 mapped
  std::int16_t colorMapFirstEntry;  // index of the map's first entry
  std::uint16_t colorMapLength;     // colour-map entries
  std::uint8_t colorMapEntrySize;   // bits per colour-map entry
  std::int16_t xOrigin;             // stored as read, not used
  std::int16_t yOrigin;             // stored as read, not used
  std::int16_t width;               // pixels per row
  std::int16_t height;              // rows
  std::uint8_t pixelDepth;          // bits per pixel
  std::uint8_t imageDescriptor;     // bits 4, 5: the origin
  std::int32_t bytesPerPixel;       // pixelDepth / 8
  std::int32_t imageSize;           // width * height * bytesPerPixel
  std::uint32_t format;             // a TARGA_FORMAT_ value (GL_RGB, ...)
};

// A description plus its pixel buffer. The caller owns the record; the
// loader fills it in place and never clears it as a whole, so fields a load
// does not write keep their earlier values.
struct TargaImage : TargaInfo {
  std::uint8_t* pixels;  // imageSize bytes (free() releases them), or null
};

// ---------------------------------------------------------------------------
// Pixel formats: the values of `format`, equal to OpenGL's enumerants of the
// same names, so that a record goes to glTexImage2D as it is.

constexpr std::uint32_t TARGA_FORMAT_ALPHA = 0x1906;      // GL_ALPHA
constexpr std::uint32_t TARGA_FORMAT_RGB = 0x1907;        // GL_RGB
constexpr std::uint32_t TARGA_FORMAT_RGBA = 0x1908;       // GL_RGBA
constexpr std::uint32_t TARGA_FORMAT_LUMINANCE = 0x1909;  // GL_LUMINANCE
constexpr std::uint32_t TARGA_FORMAT_LUMINANCE_ALPHA =
    0x190A;                                          // GL_LUMINANCE_ALPHA
constexpr std::uint32_t TARGA_FORMAT_BGR = 0x80E0;   // GL_BGR
constexpr std::uint32_t TARGA_FORMAT_BGRA = 0x80E1;  // GL_BGRA

// ---------------------------------------------------------------------------
// Load flags: one bit each, combined with bitwise or. The first eight sit
// at the low bit of a hexadecimal digit each (0x00000001, 0x00000010, ...
// 0x10000000); later ones take bits left free between and above them.
// Other bits are ignored.

using LoadFlags = std::uint32_t;

// Release the pixel buffer once loadTargaTexture has loaded (and uploaded).
constexpr LoadFlags LOAD_FREE_PIXELS = 0x00000001;
// A refused load (loadTargaImage, loadTargaTexture, createTargaTexture)
// prints no line; everything else, the checkerboard included, is as
// without it. For programs that report failures their own way.
constexpr LoadFlags LOAD_QUIET = 0x00000002;
// loadTargaTexture loads without uploading.
constexpr LoadFlags LOAD_NO_UPLOAD = 0x00000010;
// A greyscale image gets the format GL_ALPHA (2-byte greyscale: see
// LUMINANCE-ALPHA above).
constexpr LoadFlags LOAD_GREY_AS_ALPHA = 0x00000100;
// A greyscale image gets the format GL_LUMINANCE; wins over the alpha flag.
constexpr LoadFlags LOAD_GREY_AS_LUMINANCE = 0x00001000;
// Upload level 0 only instead of a mipmap chain (built by gluBuild2DMipmaps,
// or by glGenerateMipmap in a core-like context or with LOAD_EXACT_MIPMAPS).
constexpr LoadFlags LOAD_NO_MIPMAPS = 0x00010000;
// Internal formats of 4 bits a component (greyscale stays GL_R8 or GL_RG8
// in a core-like context, which has no 4-bit one- or two-channel format):
// GL_RGB4, GL_RGBA4, GL_LUMINANCE4, GL_ALPHA4, GL_LUMINANCE4_ALPHA4.
constexpr LoadFlags LOAD_FOUR_BIT_FORMATS = 0x00100000;
// Generic compressed internal formats (GL_COMPRESSED_RGB_ARB and kin) while
// compressionSupported holds; wins over LOAD_FOUR_BIT_FORMATS.
constexpr LoadFlags LOAD_COMPRESSED_FORMATS = 0x01000000;
// sRGB internal formats (OpenGL 2.1 or GL_EXT_texture_sRGB): colour is
// stored GL_SRGB8 or GL_SRGB8_ALPHA8, so that sampling returns linear
// values; wins over LOAD_FOUR_BIT_FORMATS, which has no sRGB form. With
// LOAD_COMPRESSED_FORMATS, GL_COMPRESSED_SRGB or GL_COMPRESSED_SRGB_ALPHA
// while compressionSupported holds. Greyscale in a compatibility context
// is GL_SLUMINANCE8 or GL_SLUMINANCE8_ALPHA8, uncompressed even with
// LOAD_COMPRESSED_FORMATS; in a core-like context, which has no one- or
// two-channel sRGB format, it stays linear.
// Alpha (GL_ALPHA, and the alpha of every format) is always linear.
constexpr LoadFlags LOAD_SRGB_FORMATS = 0x10000000;
// Build the mipmap chain with glGenerateMipmap wherever the context has it
// (OpenGL 3.0 or GL_ARB_framebuffer_object, through the entry-point lookup),
// so that level 0 is the image at its own size in every context. Without
// it a compatibility context builds the chain with gluBuild2DMipmaps, which
// rescales an image whose sides are not powers of two to the nearest ones
// for every level, level 0 included (7 x 5 becomes 8 x 4), and shrinks
// one too large for the implementation. A core-like context always uses
// glGenerateMipmap. No effect with LOAD_NO_MIPMAPS.
constexpr LoadFlags LOAD_EXACT_MIPMAPS = 0x20000000;
// Build the mipmap chain on the CPU with buildTargaMipmaps (see "Mipmaps
// built on the CPU" below) and upload every level at its exact size, in
// compatibility and core-like contexts alike: the box filter, colour
// weighted by alpha, in linear light where the texture is sRGB
// (LOAD_SRGB_FORMATS and a format that has an sRGB form). Wins over
// LOAD_EXACT_MIPMAPS and GLU; no effect with LOAD_NO_MIPMAPS.
constexpr LoadFlags LOAD_FILTERED_MIPMAPS = 0x40000000;
// Compress in the library and upload the blocks (glCompressedTexImage2D):
// BC1 for colour, BC3 for colour with alpha, BC4 and BC5 for greyscale,
// encoded by encodeTargaBlocks (see "Block compression" below): a better
// picture than the driver's encoder gives under LOAD_COMPRESSED_FORMATS,
// in less time. Every level of the chain LOAD_FILTERED_MIPMAPS builds goes
// up as blocks (whether or not that flag is given), or level 0 alone under
// LOAD_NO_MIPMAPS. Wins over LOAD_COMPRESSED_FORMATS and
// LOAD_FOUR_BIT_FORMATS. The formats, and what each needs of the context,
// are at uploadTargaImage (tgaload.h); where the context lacks one, the
// upload is as without this flag. This flag takes the last hexadecimal
// digit: choices added after it go in an options record.
constexpr LoadFlags LOAD_BLOCK_COMPRESSED = 0x80000000;

// ---------------------------------------------------------------------------
// Decoding without OpenGL
//
// decodeTargaFile and decodeTargaMemory decode an image into the caller's
// record and report the outcome as a status, with or without a current
// context. The record they fill goes to uploadTargaImage as it is, on the
// thread that has the context.
//
// They do not: upload anything, run the compression probe, print a line,
// fall back to the checkerboard, or free a buffer `pixels` already held.

// The outcome of a decode, an inspection or a write: ok, or the reason it
// was refused. targaStatusMessage gives each its message.
enum class TargaStatus : std::uint8_t {
  ok,
  fileNotFound,    // the file could not be opened, or the path is a folder
  headerTooShort,  // the file ends inside its 18-byte header
  unsupportedImageType,   // not type 1, 2, 3, 9, 10 or 11
  colourMapsUnsupported,  // colour-mapped (types 1 and 9) without
                          // expandColourMaps
  unsupportedRgbFormat,   // type 2, not 24 or 32 bits (nor 15 or 16 with
                          // expandSixteenBit)
  unsupportedCompressedRgbFormat,  // type 10, as unsupportedRgbFormat
  greyscaleNeedsFlag,              // type 3 or 11 without a grey flag
  greyscaleTooShallow,             // type 3 or 11 under 8 bits
  invalidImageSize,                // negative sides, or an image too large;
                                   // sides above 32,767 too: the header's
                                   // sides are read signed 16-bit, so a file
                                   // 40,000 wide reads as -25536 wide
  pixelDataEndsEarly,              // fewer bytes than the image needs
  outOfMemory,                     // a buffer was refused
  unsupportedColourMap,   // (expandColourMaps) no map, or entries or indices
                          // of a size not handled
  colourIndexOutOfRange,  // (expandColourMaps) an index outside the map
  unsupportedGreyscaleDepth,  // type 3 or 11 of 24 bits or more
  invalidImageRecord,         // a record that does not describe its pixels;
                              // (buildTargaMipmaps) a count or coverage
                              // reference out of range
  imageTooLarge,              // (the OpenGL layer's texture loads) a side above
                              // GL_MAX_TEXTURE_SIZE
  bufferTooSmall,  // (encodeTargaMemory) the encoded file does not fit
  writeFailed,     // (writeTargaFile) the file could not be written
};

// What the alpha channel of a file stands for, as its TGA 2.0 extension area
// declares it (AttributesType 0 to 4, in this order after unknown).
enum class TargaAlphaKind : std::uint8_t {
  unknown,          // no extension area, or a value above 4
  none,             // 0: no alpha data
  undefinedIgnore,  // 1: undefined, can be ignored
  undefinedRetain,  // 2: undefined, should be retained
  straight,         // 3: alpha, not premultiplied
  premultiplied,    // 4: premultiplied alpha
};

// The message of a status, in the words of the printed failure line ("" for
// ok, "Unknown status" for a value outside the enumeration). The string is
// static.
TGALOAD_API const char* targaStatusMessage(TargaStatus status);

// Choices beyond what loadTargaImage does; all off by default, and then a
// decode gives exactly what loadTargaImage gives.
struct TargaDecodeOptions {
  // Reorder rows and columns from the origin bits of imageDescriptor (bit 5:
  // top row first; bit 4: right to left), so that the first row in memory is
  // the image's bottom row and every row runs left to right: every file then
  // shows upright on a quad whose t grows upward, whichever origin its
  // writer chose. Off, rows stay in file order.
  bool honourOrigin = false;
  // Colour-mapped images (types 1 and 9) with 8- or 16-bit indices and map
  // entries of 15/16, 24 or 32 bits expand to GL_RGB, or to GL_RGBA for
  // 32-bit entries; colorMapFirstEntry is the index of the map's first
  // entry. An index outside the map is refused (colourIndexOutOfRange); so
  // is a map of any other entry size, or none (unsupportedColourMap).
  bool expandColourMaps = false;
  // 15- and 16-bit true colour (types 2 and 10; 5-5-5 with blue in the low
  // bits, the top bit ignored) expands to GL_RGB, each 5-bit channel v
  // becoming (v << 3) | (v >> 2). With fileChannelOrder, GL_BGR.
  bool expandSixteenBit = false;
  // Colour pixels keep the file's B,G,R(,A) order, with no exchange of blue
  // and red, and `format` is GL_BGR or GL_BGRA: the layout GL_BGRA uploads
  // (and Direct3D's B8G8R8A8 textures) take as they are. Applies to true
  // colour, expanded colour maps and expanded 16-bit pixels; greyscale is
  // not touched.
  bool fileChannelOrder = false;
  // The alpha channel comes out as opacity, as the file declares it in its
  // TGA 2.0 extension area (see TargaAlphaKind):
  // - 32-bit true colour, 32-bit map entries and 2-byte greyscale: declared
  //   straight or premultiplied, the alpha bytes are kept as stored, even
  //   if all zero; declared none or undefined, alpha is 255 everywhere.
  //   Undeclared (no extension area, or an AttributesType above 4), an
  //   alpha channel that is 0 at every pixel becomes 255 everywhere; any
  //   other is kept.
  // - 16-bit pixels and 16-bit map entries, when expanded: the top bit is
  //   opacity (1 opaque, 0 transparent) when declared straight or
  //   premultiplied or, undeclared, when the descriptor gives 1 alpha bit
  //   (bits 0-3) and the bit is not 0 at every pixel. Such images expand to
  //   GL_RGBA (GL_BGRA) with alpha 255 or 0; all others to GL_RGB as
  //   without the option. 15-bit pixels and entries have no alpha bit.
  // Premultiplied pixels are not divided: inspectTargaFile tells which
  // kind a file declares. The footer is read where it is, from memory or
  // a regular file that reports its size; any other source (a pipe, a
  // FIFO, a terminal, a file under /proc) has none to find (see READING),
  // and its alpha follows the undeclared rule.
  bool alphaAsDeclared = false;
  // Every image comes out with 4 bytes a pixel: format GL_RGBA, or GL_BGRA
  // for colour under fileChannelOrder. 3-byte colour gets alpha 255;
  // luminance L becomes (L, L, L, 255); alpha A becomes (0, 0, 0, A), what
  // a GL_ALPHA texture reads as in a shader; luminance-alpha becomes
  // (L, L, L, A). What Vulkan, Direct3D, WebGPU and most engines take.
  bool fourChannels = false;
  // Reorder rows and columns from the origin bits as honourOrigin does, but
  // so that the first row in memory is the image's top row, every row left
  // to right: the order Vulkan, Direct3D, WebGPU and most image libraries
  // take. Wins over honourOrigin.
  bool topRowFirst = false;
};

// Decodes the TGA file at `path` (opened read-only; relative names resolve
// against the working directory) into `image`. Of `flags`, only
// LOAD_GREY_AS_LUMINANCE and LOAD_GREY_AS_ALPHA matter: they choose the
// format of greyscale images.
//
// Sets `pixels` to null before anything else without freeing it. On ok the
// record is filled as loadTargaImage fills it: the header fields as read,
// then bytesPerPixel, imageSize and format describing the buffer (for an
// expanded or widened image, the pixels as handed out: 3 or 4 bytes, GL_RGB,
// GL_RGBA or their B,G,R forms), and `pixels`, owned by the caller until
// releaseTargaPixels.
// On a refusal `pixels` is null, `format` is as it was, and the header
// fields hold what the file's header held, as far as it was read, with
// bytesPerPixel and imageSize derived from them as readTargaHeader derives
// them.
//
// A path that cannot be opened as a file (missing, unreadable, or a
// directory) gives fileNotFound; FIFOs, character devices such as /dev/stdin
// and files under /proc are read like files.
TGALOAD_API TargaStatus decodeTargaFile(const char* path, TargaImage& image,
                                        LoadFlags flags,
                                        const TargaDecodeOptions& options = {});

// As decodeTargaFile, from the `size` bytes at `data`, which hold a whole
// TGA file. Never reads outside them, and refuses an image that they cannot
// hold before allocating its buffer. fileNotFound is never returned.
TGALOAD_API TargaStatus
decodeTargaMemory(const void* data, std::size_t size, TargaImage& image,
                  LoadFlags flags, const TargaDecodeOptions& options = {});

// The plain way in: every kind of file the decoder reads, as 4 bytes a
// pixel, R, G, B, A (format GL_RGBA), top row first, each row left to
// right. Colour maps and 15/16-bit pixels are expanded, greyscale is
// luminance (L becomes L, L, L, 255; grey with alpha L, L, L, A), and alpha
// is taken as the file declares it. That is decodeTargaFile with
// LOAD_GREY_AS_LUMINANCE and expandColourMaps, expandSixteenBit,
// alphaAsDeclared, fourChannels and topRowFirst on; everything there holds
// here (ownership, refusals, reading, cancellation). A file only these read
// is refused by the calls above with their own statuses, as before.
TGALOAD_API TargaStatus decodeTargaFileRGBA(const char* path,
                                            TargaImage& image);

// As decodeTargaFileRGBA, from the `size` bytes at `data`, as
// decodeTargaMemory reads them.
TGALOAD_API TargaStatus decodeTargaMemoryRGBA(const void* data,
                                              std::size_t size,
                                              TargaImage& image);

// ---------------------------------------------------------------------------
// Inspecting a file without decoding it

// A date and time as a TGA 2.0 file stores it; all 0 when not given.
struct TargaTimestamp {
  std::uint16_t month, day, year, hour, minute, second;
};

// Time spent on a job, as a TGA 2.0 file stores it.
struct TargaJobTime {
  std::uint16_t hours, minutes, seconds;
};

// What a TGA file says of itself: its header, its image ID and, in a TGA 2.0
// file, its footer and extension area. Text fields are as stored, cut to
// their size in the file and always ending in a zero byte. What the file
// does not have is zero (alphaKind unknown).
struct TargaFileInfo {
  // The header fields as read, bytesPerPixel and imageSize derived as
  // readTargaHeader derives them; format 0.
  TargaInfo header;
  // The image ID field: header.idLength bytes (as many as the data holds).
  std::uint8_t imageId[255];

  // The footer: a file is TGA 2.0 when its last 26 bytes are two 32-bit
  // offsets and the signature "TRUEVISION-XFILE." with a zero byte.
  bool hasFooter;
  std::uint32_t extensionOffset;           // 0: none
  std::uint32_t developerDirectoryOffset;  // 0: none

  // The extension area, found only when the footer's offset is at least 18,
  // its 495 bytes lie wholly inside the file before the footer, and its
  // first field (the area's size) is 495. Anything else is a file without
  // one, never an error.
  bool hasExtension;
  TargaAlphaKind alphaKind;  // from AttributesType
  char authorName[41];
  char authorComment[4][81];  // four lines
  TargaTimestamp stamp;       // when the file was saved
  char jobName[41];
  TargaJobTime jobTime;
  char softwareId[41];
  std::uint16_t softwareVersion;  // times 100: 213 is 2.13
  char softwareLetter;            // after the version; ' ' when none
  std::uint32_t keyColour;        // A:R:G:B, blue in the low byte
  std::uint16_t pixelAspectNumerator;
  std::uint16_t pixelAspectDenominator;  // 0: no aspect ratio
  std::uint16_t gammaNumerator;          // gamma: numerator / denominator
  std::uint16_t gammaDenominator;        // 0: no gamma
  // Offsets from the file's start; 0: none.
  std::uint32_t colourCorrectionOffset;
  std::uint32_t postageStampOffset;
  std::uint32_t scanLineOffset;
};

// Fills `info` with what the file at `path` says of itself, without
// decoding its pixels: for atlas packing, asset tools, or choosing a texture
// format before the decode. Reads only the header, the image ID, and, in a
// regular file that reports its size, the footer and extension area
// (positioned reads at the end); any other file (a pipe, a file under
// /proc) is read no further than the image ID, so it never shows a footer.
// Succeeds whenever the 18-byte header is there, whatever follows (a file cut
// after its header inspects fine); fileNotFound or headerTooShort otherwise,
// with `info` all zero.
TGALOAD_API TargaStatus inspectTargaFile(const char* path, TargaFileInfo& info);

// As inspectTargaFile, from the `size` bytes at `data`, which hold a whole
// TGA file; never reads outside them. fileNotFound is never returned.
TGALOAD_API TargaStatus inspectTargaMemory(const void* data, std::size_t size,
                                           TargaFileInfo& info);

// ---------------------------------------------------------------------------
// Header reader

// Reads the 18-byte header from `file` (opened "rb", at its start) into the
// twelve header fields of `image`, one field at a time, little-endian, and
// derives bytesPerPixel and imageSize. Then moves past the image ID field and
// any colour map (colorMapType 1), leaving the stream at the pixel data.
// `format` and `pixels` are not touched. Returns false when the file ends
// inside the header; the fields it did not supply keep their earlier values.
// An imageSize beyond the signed 32-bit range is stored as -1.
TGALOAD_API bool readTargaHeader(std::FILE* file, TargaImage& image);

// Frees `pixels` if it is not null and sets it to null.
TGALOAD_API void releaseTargaPixels(TargaImage& image);

// ---------------------------------------------------------------------------
// Pixel data reader

// Returns a fresh zero-filled heap buffer of info.imageSize bytes and a few
// more (so an empty image still gets a buffer), or null when the allocation
// fails or imageSize is negative.
TGALOAD_API std::uint8_t* allocateZeroed(TargaInfo info);

// The readers below take a record of whole pixels: bytesPerPixel 1 to 32
// and an imageSize of 0 or more that is a multiple of it. Any other record
// is refused before anything is read, allocated, stored or divided.

// Allocates `pixels` and reads the pixel data from `file`, which stands at
// its first byte: raw for types 1, 2 and 3, run-length encoded for 9, 10 and
// 11; other types read nothing and leave the buffer zero. 3- and 4-byte
// pixels become R,G,B(,A); other sizes are stored as read. Returns false when
// the record is not of whole pixels or the buffer could not be allocated
// (`pixels` is null then), or when the data ends before the image is full
// (the buffer is kept; bytes never reached are zero). The stream is left
// right after the pixel data (or where the data ended).
TGALOAD_API bool readTargaPixels(TargaImage& image, std::FILE* file);

// Decodes run-length packets into `pixels` until the image is full, reading
// the stream in blocks and leaving it right after the last packet. Returns
// false when the stream ends first, `pixels` is null, or the record is not of
// whole pixels.
TGALOAD_API bool decodeRlePixels(TargaImage& image, std::FILE* file);

// Reads one packet and stores its pixels at `position`, a byte offset into
// `pixels` that it advances. Pixels that would land past imageSize are not
// stored, and a raw packet stops reading there. Returns false, having read
// and stored nothing, when the record is not of whole pixels or `position`
// is not a pixel's offset inside the image; false too when the stream ends
// inside the packet. A true result has stored at least one pixel, so a loop
// that calls it until `position` reaches imageSize ends.
TGALOAD_API bool decodeRlePacket(std::int32_t& position, TargaImage& image,
                                 std::FILE* file);

// Stores one pixel, given in file order (`pixel` holds bytesPerPixel bytes),
// at `position` in OpenGL order and advances `position` by bytesPerPixel.
// It has no result: a pixel that would not land wholly inside the image
// (position below 0 or past imageSize - bytesPerPixel), a bytesPerPixel
// outside 1 to 32 or a null `pixels` stores nothing and leaves `position`
// as it is, so a caller looping on it checks `position` itself.
TGALOAD_API void storeRlePixel(TargaImage& image, const std::uint8_t* pixel,
                               std::int32_t& position);

// ---------------------------------------------------------------------------
// Writing TGA files
//
// encodeTargaMemory and writeTargaFile write a record as the decoder hands
// it out (with honourOrigin: rows bottom first, each left to right) as a TGA
// file that decodes back to the same record.
//
// What they take: `format` one of TARGA_FORMAT_RGB, _RGBA, _BGR, _BGRA,
// _LUMINANCE, _ALPHA and _LUMINANCE_ALPHA, with `bytesPerPixel` 3, 4, 3, 4,
// 1, 1 and 2; `width` and `height` from 1 to 32,767 (signed 16-bit);
// `imageSize` their product with bytesPerPixel; `pixels` not null, rows
// bottom first with no gaps.
// The other fields (type, depth, descriptor, colour map) are not read.
// Anything else, or an option text too long for its field, is
// invalidImageRecord, and nothing is written.
//
// What they write: type 2 (true colour) or 3 (greyscale), 10 or 11 when
// run-length encoded. Colour is 24 bits, or 32 with alpha, blue first;
// luminance and alpha 8 bits, luminance-alpha 16 (grey byte, then alpha).
// The descriptor gives 8 alpha bits to 32-bit pixels and 16-bit grey, and
// bit 5 (rows from the top) under topLeftOrigin. Run-length packets never
// cross a row; a run of equal pixels is a run packet unless keeping it in
// the raw packet before it costs no more (a pair of 1-byte pixels), and no
// row takes more than its pixels in raw packets of 128. The bytes depend on
// the record and options alone: no time stamp, nothing of the machine.
//
// They do not: write colour maps, 15/16-bit pixels, right-to-left rows,
// postage stamps or developer areas; change the record; or follow a
// symbolic link at the destination (writeTargaFile replaces the link).

struct TargaWriteOptions {
  // Run-length packets (types 10 and 11) instead of raw pixels (2 and 3).
  bool runLength = true;
  // Rows stored top row first, descriptor bit 5 set; otherwise bottom first.
  bool topLeftOrigin = false;
  // A TGA 2.0 extension area (495 bytes) and footer (26 bytes) after the
  // pixels, holding authorName, softwareId and what alphaKind says.
  bool extensionArea = true;
  // The extension area's attributes type for an image with alpha (RGBA,
  // BGRA, luminance-alpha): 3 for straight (and for unknown), 4 for
  // premultiplied, 0, 1 or 2 for none, undefinedIgnore, undefinedRetain.
  // Images without alpha get 0.
  TargaAlphaKind alphaKind = TargaAlphaKind::straight;
  // The image ID field after the header: at most 255 bytes; null for none.
  const char* imageId = nullptr;
  // The extension area's software ID, at most 40 bytes; null for
  // "tgaload" and this library's version (with its version number too).
  const char* softwareId = nullptr;
  // The extension area's author name, at most 40 bytes; null for none.
  const char* authorName = nullptr;
};

// The most bytes the encoding of `image` under `options` can take (a buffer
// of this size always holds it), or 0 for a record that cannot be written.
TGALOAD_API std::size_t encodeTargaBound(const TargaImage& image,
                                         const TargaWriteOptions& options = {});

// Writes the whole TGA file into the `capacity` bytes at `buffer`, which
// must not overlap `pixels`, and sets `written` to its length: ok, or
// invalidImageRecord, or bufferTooSmall (0 written; raw data is refused
// before any byte is stored, run-length data may have used the buffer).
// A buffer of encodeTargaBound bytes is never too small, nor is one of
// exactly the encoded length.
TGALOAD_API TargaStatus
encodeTargaMemory(const TargaImage& image, void* buffer, std::size_t capacity,
                  std::size_t& written, const TargaWriteOptions& options = {});

// Writes the TGA file to `path`, replacing what is there only once the new
// file is whole and on disk: the file is written under a temporary name
// (".tgaload-" and six random characters) in the destination's folder,
// created exclusively and close-on-exec; interrupted and partial writes are
// taken up again; it is flushed to disk (fsync), renamed over `path`, and
// the folder is flushed. On POSIX systems names are taken relative to the
// folder, so any path the system takes (up to PATH_MAX - 1 bytes) can be
// written; a replaced file's owner and group carry over, each where the
// process may give it (root, or a member of the file's group keeping the
// group), and its permission bits (rwx for user, group and others), except
// that a group that could not be kept gets the bits of others; until those
// are set the temporary file is its owner's alone and holds no byte, so no
// one the old file shut out can open it. A new file gets 0666 less the
// umask (on Windows, its folder's permissions, as a replaced one does). A
// read-only file in a writable folder is replaced, as rename allows. A
// replaced file's other hard links are other names of the old file: they
// keep the old data. A process killed at any moment leaves `path` old or
// new and whole (a temporary file may be left beside it).
//
// ok, invalidImageRecord, outOfMemory (for its 1 MiB write buffer), or
// writeFailed: the folder is missing or not writable, the disk is full, the
// file-size limit is reached (with SIGXFSZ ignored; its default action ends
// the process), `path` is a folder or anything but a regular file or a
// symbolic link. On a failure the temporary file is removed and `path` is
// left as it was.
TGALOAD_API TargaStatus writeTargaFile(const char* path,
                                       const TargaImage& image,
                                       const TargaWriteOptions& options = {});

// ---------------------------------------------------------------------------
// Mipmaps built on the CPU
//
// buildTargaMipmaps builds the levels below a decoded image, for uploads
// that must not depend on what GLU or the driver does: every level at
// OpenGL's size for it (nothing rescaled to powers of two), colour averaged
// in linear light when asked, weighted by alpha so that transparent pixels
// lend no colour to the edges of cut-outs, and alpha-test coverage kept so
// that foliage does not thin out in the distance.
//
// Each level comes from the one before with the exact box filter: every
// output pixel is the area-weighted mean of the source pixels its footprint
// covers, rounded to nearest: 2 x 2 pixels where both sides halve evenly,
// three pixels across an odd side (7 -> 3: weights 3/7, 3/7, 1/7 for the
// first, 1/7, 3/7, 3/7 for the last), one along a side of 1. Sums are kept
// in floats, so a result is within 1 of the exact mean; where a side halves
// evenly without linear light or alpha weighting it is exact.

struct TargaMipmapOptions {
  // Colour (R, G, B, luminance) averaged in linear light: decoded through
  // the sRGB curve first, encoded back after (to the nearest byte). For
  // pixels meant for sRGB textures (LOAD_SRGB_FORMATS). Alpha is always
  // averaged as stored.
  bool linearLight = false;
  // Colour weighted by alpha: sum(w * a * c) / sum(w * a), so transparent
  // pixels lend no colour; where every pixel under an output pixel is
  // transparent, the plain mean. Only formats with alpha (GL_RGBA, GL_BGRA,
  // GL_LUMINANCE_ALPHA) are affected.
  bool alphaWeighted = true;
  // 0 to 254: the share of level 0's pixels whose alpha exceeds this value
  // is kept on every level by scaling the level's alpha (rounded, clamped
  // to 255), for alpha-tested textures whose test compares against it
  // (reference / 255). -1 (and 255, which no alpha exceeds): off. Each level
  // is filtered from the one before as scaled.
  int alphaCoverageReference = -1;
};

// The number of levels below level 0 of a width x height image:
// floor(log2(max(width, height))), 0 for an image of 1 x 1 or smaller.
TGALOAD_API int targaMipmapCount(int width, int height);

// Fills levels[0 .. count - 1] with levels 1 to count of `image`: levels[i]
// is max(1, width >> (i + 1)) x max(1, height >> (i + 1)) pixels, a copy of
// the image's description (format, bytesPerPixel, header fields) with
// width, height and imageSize of its own, rows in the image's order, and a
// buffer of its own (releaseTargaPixels frees it, as it frees a decoded
// image's). Every format the decoder hands out is taken.
//
// invalidImageRecord when the image is not a record of its pixels (a
// format above, a bytesPerPixel of that format, sides of at least 1, an
// imageSize of their product and `pixels` not null), when count is below 0
// or above targaMipmapCount, or `levels` is null with count above 0, or
// alphaCoverageReference is outside -1 to 255; `levels` is not touched
// then. Otherwise every level's `pixels` is set without freeing what it
// held, and outOfMemory, when a buffer cannot be had, leaves each null.
// count 0 is ok and builds nothing. Memory beyond the levels: one row of
// floats.
TGALOAD_API TargaStatus
buildTargaMipmaps(const TargaImage& image, TargaImage* levels, int count,
                  const TargaMipmapOptions& options = {});

// ---------------------------------------------------------------------------
// Block compression
//
// encodeTargaBlocks compresses a decoded record into the 4 x 4 blocks of
// BC1, BC3, BC4 or BC5 (S3TC and RGTC), ready for glCompressedTexImage2D,
// with no OpenGL. Blocks go row-major in the record's row order: rows 0-3
// make the first row of blocks, whatever honourOrigin chose. A block past
// the right or top edge of an image whose sides are not multiples of 4 is
// fitted to the pixels that exist alone (the rest of its texels decode to
// one of its colours). The bytes depend on the record alone: the same on
// every processor and at every TGALOAD_SIMD level.
//
// Colour is fitted for the least squared error in R, G, B, measured through
// a decoder that rounds interpolated values to the nearest (Direct3D 10's
// rule); a 4 x 4 block of one colour is given the endpoints that come
// closest to it. BC1 blocks are always of four colours (never the punch-
// through alpha), so BC3's colour decodes the same on every decoder.

// The block formats; the values are OpenGL's enumerants.
enum class TargaBlockFormat : std::uint32_t {
  // GL_COMPRESSED_RGB_S3TC_DXT1_EXT: colour, 8 bytes a block. From GL_RGB
  // and GL_BGR, or GL_RGBA and GL_BGRA with their alpha ignored.
  bc1 = 0x83F0,
  // GL_COMPRESSED_RGBA_S3TC_DXT5_EXT: colour as bc1, then alpha as bc4,
  // 16 bytes a block. From GL_RGBA and GL_BGRA.
  bc3 = 0x83F3,
  // GL_COMPRESSED_RED_RGTC1: one channel, 8 bytes a block. From
  // GL_LUMINANCE or GL_ALPHA.
  bc4 = 0x8DBB,
  // GL_COMPRESSED_RG_RGTC2: two channels, bc4 each, 16 bytes a block. From
  // GL_LUMINANCE_ALPHA: grey in the first channel, alpha in the second.
  bc5 = 0x8DBD,
};

// How hard the colour fit (bc1, and bc3's colour) works; the channels of
// bc3's alpha, bc4 and bc5 are fitted the same way by either.
enum class TargaBlockEffort : std::uint32_t {
  // The principal axis, its extent, and up to three least-squares passes.
  // On photographs about 0.1 dB above stb_dxt's high-quality mode at over
  // three times its speed.
  fast = 0,
  // One least-squares pass, then a last one that prices the pairs of 5- or
  // 6-bit levels around each channel's solution and judges the best
  // palettes with every texel at its nearest colour: about 0.1 dB more
  // than fast on photographs, in about 1.4 times its time. What
  // LOAD_BLOCK_COMPRESSED encodes with. Any other value is fast.
  thorough = 1,
};

// The bytes the blocks of a width x height image take in `format`, or 0
// when a side is below 1 or the format is none of the above.
TGALOAD_API std::size_t targaBlockBytes(int width, int height,
                                        TargaBlockFormat format);

// Compresses `image` into the `capacity` bytes at `out` (which must not
// overlap `pixels`), targaBlockBytes of them: ok, invalidImageRecord for a
// record that is not of whole pixels (as encodeTargaMemory takes them) or
// whose format the block format does not take, bufferTooSmall for a
// capacity below targaBlockBytes (nothing is written then).
TGALOAD_API TargaStatus encodeTargaBlocks(
    const TargaImage& image, TargaBlockFormat format, std::uint8_t* out,
    std::size_t capacity, TargaBlockEffort effort = TargaBlockEffort::fast);

#endif  // TGALOAD_DECODE_H
