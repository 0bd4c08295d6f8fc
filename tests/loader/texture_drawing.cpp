#include "texture_drawing.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "texture_queries.h"

namespace {

// A triangle that covers the viewport, from the vertex index alone.
constexpr const char* vertexShader = R"(#version 140
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));
  gl_Position = vec4(corner - 1.0, 0.0, 1.0);
}
)";

constexpr const char* fragmentShader = R"(#version 140
uniform sampler2D image;
out vec4 colour;
void main() { colour = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }
)";

GLuint compile(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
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
    const GLuint program = glCreateProgram();
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentShader);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    return Drawing{linked == GL_TRUE ? program : 0, vertexArray};
  }();
  return made;
}

}  // namespace

Bytes drawnTexels() {
  const GLint width = levelParameter(0, GL_TEXTURE_WIDTH);
  const GLint height = levelParameter(0, GL_TEXTURE_HEIGHT);
  Bytes texels(static_cast<std::size_t>(width) * height * 4);
  const Drawing& with = drawing();
  if (texels.empty() || !with.program) return {};

  GLuint target = 0;
  glGenRenderbuffers(1, &target);
  glBindRenderbuffer(GL_RENDERBUFFER, target);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                            GL_RENDERBUFFER, target);

  glViewport(0, 0, width, height);
  glUseProgram(with.program);
  glBindVertexArray(with.vertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());

  glBindVertexArray(0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &target);
  return texels;
}
