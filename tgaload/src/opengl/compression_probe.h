// The entry-point lookup in force, for the parts of the OpenGL layer that
// call past OpenGL 1.1 (compression_probe.cpp keeps it with the probe).

#ifndef TGALOAD_SRC_OPENGL_COMPRESSION_PROBE_H
#define TGALOAD_SRC_OPENGL_COMPRESSION_PROBE_H

#include "tgaload/tgaload.h"

namespace tgaload_detail {

// The lookup the probe and the uploads use: lookupGlProc unless replaced
// with setGlProcLookup.
GlProcLookup activeGlProcLookup();

}  // namespace tgaload_detail

#endif
