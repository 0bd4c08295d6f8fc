/*
 * Runs two embedded Python scripts as shell commands and exchanges pictures with them through
 * files. Writing stores the raw RGBA pixels next to the TGA and passes both paths to the script;
 * decoding has the script dump its pixels to a file, which is read back. A step that fails yields
 * an empty path or buffer.
 */
#include "pillow_oracle.h"

#include "fixture_files.h"
#include "tool_files.h"

namespace {

constexpr const char* python = "/usr/bin/python3";

// argv: raw RGBA file, width, height, mode, TGA file, "rle" or "raw", "top"
// or "bottom".
constexpr const char* writerScript = R"(import sys
from PIL import Image
source, width, height, mode, target, packing, start = sys.argv[1:]
with open(source, "rb") as file:
    image = Image.frombytes("RGBA", (int(width), int(height)), file.read())
if mode == "P":
    image = image.convert("RGB").quantize(colors=256)
elif mode != "RGBA":
    image = image.convert(mode)
image.save(target, "TGA", rle=packing == "rle",
           orientation=1 if start == "top" else -1)
)";

// argv: TGA file, mode, output file for the pixels.
constexpr const char* decoderScript = R"(import sys
from PIL import Image
source, mode, target = sys.argv[1:]
with Image.open(source) as image:
    image.load()
    if image.mode == "P":
        image = image.convert(mode)
    if image.mode != mode:
        sys.exit("decoded as " + image.mode + ", not " + mode)
    with open(target, "wb") as file:
        file.write(image.tobytes())
)";

std::string scriptPath(const char* name, const char* script) {
  const std::string text(script);
  return writeFixture(name, Bytes(text.begin(), text.end()));
}

}  // namespace

const char* pillowMode(int channels) {
  switch (channels) {
    case 1:
      return "L";
    case 2:
      return "LA";
    case 3:
      return "RGB";
    // Takes 4 and every count outside 1 to 3.
    default:
      return "RGBA";
  }
}

bool pillowAvailable() {
  return runCommand(std::string(python) + " -c 'import PIL.TgaImagePlugin'");
}

std::string writeTgaWithPillow(const Bytes& rgba, int width, int height,
                               const char* mode, bool runLength, bool topFirst,
                               const std::string& name) {
  // Written on the first call only and shared by later ones; if that write fails, the path stays
  // empty and every later call fails too.
  static const std::string script =
      scriptPath("pillow_write_tga.py", writerScript);
  const std::string source = writeFixture(name + ".rgba", rgba);
  std::string path = fixturePath(name);
  // The arguments follow the order in which the script unpacks sys.argv. They are joined by spaces
  // without quoting, so a space in the name or mode would shift them.
  if (script.empty() || source.empty() ||
      !runCommand(std::string(python) + " " + script + " " + source + " " +
                  std::to_string(width) + " " + std::to_string(height) + " " +
                  mode + " " + path + (runLength ? " rle" : " raw") +
                  (topFirst ? " top" : " bottom")))
    return {};
  return path;
}

Bytes decodeTgaWithPillow(const std::string& path, const char* mode) {
  static const std::string script =
      scriptPath("pillow_decode_tga.py", decoderScript);
  const std::string target = path + ".pillow";
  // A mode mismatch exits before the target is opened, so pixels left there by an earlier decode
  // are not returned.
  if (script.empty() || !runCommand(std::string(python) + " " + script + " " +
                                    path + " " + mode + " " + target))
    return {};
  return readFile(target);
}
