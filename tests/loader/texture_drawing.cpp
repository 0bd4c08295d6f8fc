/*
 * Renders the bound texture into an offscreen renderbuffer and returns the pixels read back. The
 * entry points and the shader program are each set up on first use and kept for the process, so
 * the first call needs a current context. The renderbuffer and framebuffer are made anew for each
 * drawing and deleted after it, because their size follows the level.
 */
#include "texture_drawing.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "gl_context.h"
#include "texture_queries.h"

namespace {

// The OpenGL 2.0 to 3.0 functions drawing needs, from the context's lookup:
// a library need not export them (Windows' opengl32.dll does not).
struct Functions {
  PFNGLCREATESHADERPROC createShader;
  PFNGLSHADERSOURCEPROC shaderSource;
  PFNGLCOMPILESHADERPROC compileShader;
  PFNGLCREATEPROGRAMPROC createProgram;
  PFNGLATTACHSHADERPROC attachShader;
  PFNGLLINKPROGRAMPROC linkProgram;
  PFNGLDELETESHADERPROC deleteShader;
  PFNGLGETPROGRAMIVPROC getProgramiv;
  PFNGLUSEPROGRAMPROC useProgram;
  PFNGLGENVERTEXARRAYSPROC genVertexArrays;
  PFNGLBINDVERTEXARRAYPROC bindVertexArray;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
};

// The pointer type is deduced from the member passed in, so one cast serves every signature.
template <typename Function>
void find(Function& function, const char* name) {
  function = reinterpret_cast<Function>(contextProcAddress(name));
}

// Looked up once: the process has one context.
const Functions& gl() {
  static const Functions functions = [] {
    Functions f{};
    find(f.createShader, "glCreateShader");
    find(f.shaderSource, "glShaderSource");
    find(f.compileShader, "glCompileShader");
    find(f.createProgram, "glCreateProgram");
    find(f.attachShader, "glAttachShader");
    find(f.linkProgram, "glLinkProgram");
    find(f.deleteShader, "glDeleteShader");
    find(f.getProgramiv, "glGetProgramiv");
    find(f.useProgram, "glUseProgram");
    find(f.genVertexArrays, "glGenVertexArrays");
    find(f.bindVertexArray, "glBindVertexArray");
    find(f.genRenderbuffers, "glGenRenderbuffers");
    find(f.bindRenderbuffer, "glBindRenderbuffer");
    find(f.renderbufferStorage, "glRenderbufferStorage");
    find(f.deleteRenderbuffers, "glDeleteRenderbuffers");
    find(f.genFramebuffers, "glGenFramebuffers");
    find(f.bindFramebuffer, "glBindFramebuffer");
    find(f.framebufferRenderbuffer, "glFramebufferRenderbuffer");
    find(f.deleteFramebuffers, "glDeleteFramebuffers");
    return f;
  }();
  return functions;
}

// A triangle that covers the viewport, from the vertex index alone.
constexpr const char* vertexShader = R"(#version 140
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));
  gl_Position = vec4(corner - 1.0, 0.0, 1.0);
}
)";

// Fragment centres lie at half coordinates and ivec2 truncates them: the fragment at (3.5, 0.5)
// fetches texel (3, 0). No filtering takes place.
constexpr const char* fragmentShader = R"(#version 140
uniform sampler2D image;
out vec4 colour;
void main() { colour = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }
)";

// The compile status is not read here: a shader that failed to compile makes the link fail, and
// drawing() checks that.
GLuint compile(GLenum stage, const char* source) {
  const GLuint shader = gl().createShader(stage);
  gl().shaderSource(shader, 1, &source, nullptr);
  gl().compileShader(shader);
  return shader;
}

// The program (0 when it did not link) and the empty vertex array a core
// profile needs to draw, made once for the process.
struct Drawing {
  GLuint program;
  GLuint vertexArray;
};

const Drawing& drawing() {
  static const Drawing made = [] {
    const GLuint program = gl().createProgram();
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentShader);
    gl().attachShader(program, vertex);
    gl().attachShader(program, fragment);
    gl().linkProgram(program);
    // An attached shader is only marked for deletion, so the linked program keeps what it needs.
    gl().deleteShader(vertex);
    gl().deleteShader(fragment);
    GLint linked = GL_FALSE;
    gl().getProgramiv(program, GL_LINK_STATUS, &linked);
    GLuint vertexArray = 0;
    gl().genVertexArrays(1, &vertexArray);
    // Program 0 tells drawnTexels to return an empty result instead of drawing.
    return Drawing{linked == GL_TRUE ? program : 0, vertexArray};
  }();
  return made;
}

}  // namespace

Bytes drawnTexels() {
  const GLint width = levelParameter(0, GL_TEXTURE_WIDTH);
  const GLint height = levelParameter(0, GL_TEXTURE_HEIGHT);
  // Four bytes a texel: a 2 by 3 level needs 24. The cast comes first so that the product is
  // computed in std::size_t.
  Bytes texels(static_cast<std::size_t>(width) * height * 4);
  const Drawing& with = drawing();
  if (texels.empty() || !with.program) return {};

  GLuint target = 0;
  gl().genRenderbuffers(1, &target);
  gl().bindRenderbuffer(GL_RENDERBUFFER, target);
  gl().renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  GLuint framebuffer = 0;
  gl().genFramebuffers(1, &framebuffer);
  gl().bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl().framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                               GL_RENDERBUFFER, target);

  glViewport(0, 0, width, height);
  // The sampler uniform is never set and so keeps its initial value 0: the texture must be bound
  // on texture unit 0.
  gl().useProgram(with.program);
  gl().bindVertexArray(with.vertexArray);
  // Vertex indices 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3). That one triangle
  // contains the whole clip square, so each pixel is covered exactly once, with no diagonal seam.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());

  gl().bindVertexArray(0);
  gl().useProgram(0);
  gl().bindFramebuffer(GL_FRAMEBUFFER, 0);
  gl().deleteFramebuffers(1, &framebuffer);
  // Deleting the bound renderbuffer also resets its binding to 0.
  gl().deleteRenderbuffers(1, &target);
  return texels;
}
