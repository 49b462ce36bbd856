// The OpenGL side of the SDL and web backends: one vertex buffer per frame, batched by texture.
// The same calls run on desktop OpenGL 3.3 core and on OpenGL ES 3.0 (WebGL2); only the shaders'
// first lines differ.
//
// Everything is drawn as quads through one index buffer that never changes (0 1 2 0 2 3, then the
// same four vertices on): a triangle is a quad whose last two corners coincide, so its second
// triangle covers no pixel. Shapes carry u < 0 and need no texture, so they join whatever batch is
// open under the same clip; only a change from one Image to another, or of the clip rectangle (a
// scissor box), starts a new draw call. Each vertex carries its blend. The fragment shader applies
// the masked rule to the masked ones: a pixel whose alpha (image alpha x current alpha) is at least
// 0.5 is drawn opaque, any other is discarded; an alpha-blended one keeps its alpha, and GL's
// blending mixes it over the frame (source over; the masked ones, opaque, simply replace). Coordinates are logical pixels with the origin at the top left corner; a pixel's
// centre is at (x + 0.5, y + 0.5), so a rect at (0, 0, 180, 92) covers exactly those pixels. The
// frame is rasterised at its logical size, off screen, and copied onto the window; at a drawing
// scale above 1 each of its pixels becomes a scale x scale block of the window: the same pixels,
// larger, never smoothed.
#include "backends/gl/gl_renderer.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define ORBIVANE_GLSL "#version 300 es\nprecision mediump float;\n"
#else
#include <GL/gl.h>
#include <GL/glext.h>
#define ORBIVANE_GLSL "#version 330 core\n"
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "runtime/arith.h"

namespace orbivane {

namespace {

const char* kVertexShader = ORBIVANE_GLSL R"(
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 rgb;
layout(location = 3) in float alpha;
uniform vec2 view;
out vec2 v_uv;
out vec4 v_col;
out float v_blend;
void main() {
  v_uv = uv;
  v_col = vec4(rgb.rgb, alpha);
  v_blend = rgb.a;
  gl_Position = vec4(pos.x * 2.0 / view.x - 1.0, 1.0 - pos.y * 2.0 / view.y, 0.0, 1.0);
}
)";

const char* kFragmentShader = ORBIVANE_GLSL R"(
in vec2 v_uv;
in vec4 v_col;
in float v_blend;
uniform sampler2D tex;
out vec4 frag;
void main() {
  vec4 c = v_col;
  if (v_uv.x >= 0.0) c *= texture(tex, v_uv);
  if (v_blend < 0.5) {
    if (c.a < 0.5) discard;
    c.a = 1.0;
  } else if (c.a <= 0.0) {
    discard;
  }
  frag = c;
}
)";

// A texture made for one Image; frees itself while its context lives.
struct GpuTexture {
  GLuint id = 0;
  int width = 0, height = 0;
  std::shared_ptr<bool> alive;
  ~GpuTexture() {
    if (id && alive && *alive) glDeleteTextures(1, &id);
  }
};

GLuint Compile(GLenum kind, const char* source, std::string* error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlRenderer::~GlRenderer() { Release(); }

void GlRenderer::Release() {
  if (!*alive_) return;
  glDeleteProgram(program_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
  if (targetfbo_) glDeleteFramebuffers(1, &targetfbo_);
  if (targettex_) glDeleteTextures(1, &targettex_);
  program_ = vbo_ = ibo_ = vao_ = targetfbo_ = targettex_ = 0;
  vbobytes_ = iboquads_ = 0;
  targetw_ = targeth_ = 0;
  drawnw_ = drawnh_ = 0;
  *alive_ = false;
  alive_ = std::make_shared<bool>(false);
}

bool GlRenderer::Init(std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "shader program does not link";
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  uview_ = glGetUniformLocation(program_, "view");
  utex_ = glGetUniformLocation(program_, "tex");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);  // part of the vertex array's state
  for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
  const auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(offsetof(Vertex, c.r)));
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, c.a)));
  glBindVertexArray(0);
  *alive_ = true;
  return true;
}

// ---- building the frame ------------------------------------------------------------------------

unsigned GlRenderer::TextureFor(const Image& image) {
  auto* t = static_cast<GpuTexture*>(image.gpu.get());
  if (t && t->alive == alive_) return t->id;
  const Ref<Pixmap>& sheet = image.sheet;
  if (!sheet || sheet->Width() <= 0 || sheet->Height() <= 0) return 0;
  Ref<Pixmap> rgba = sheet->Format() == PixelFormat::RGBA8888 && sheet->Pitch() % 4 == 0
                         ? sheet
                         : ConvertPixmap(sheet, PixelFormat::RGBA8888);
  if (!rgba || rgba->Pitch() % 4 != 0) return 0;

  auto tex = std::make_shared<GpuTexture>();
  tex->alive = alive_;
  tex->width = rgba->Width();
  tex->height = rgba->Height();
  glGenTextures(1, &tex->id);
  glBindTexture(GL_TEXTURE_2D, tex->id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->Pitch() / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->Width(), rgba->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba->Row(0));
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  image.gpu = tex;
  ++texturesmade_;
  return tex->id;
}

void GlRenderer::Begin(unsigned texture) {
  if (!batches_.empty() && batches_.back().clip == clip_) {
    Batch& open = batches_.back();
    if (texture == 0 || open.texture == texture) return;
    if (open.texture == 0 || open.count == 0) {  // shapes do not mind which texture is bound
      open.texture = texture;
      return;
    }
  }
  batches_.push_back({texture, static_cast<int>(vertices_.size() / 4), 0, clip_});
}

void GlRenderer::Quad(const float* xy, const float* uv, Colour c) {
  for (int i = 0; i < 4; ++i) vertices_.push_back({xy[2 * i], xy[2 * i + 1], uv[2 * i], uv[2 * i + 1], c});
  ++batches_.back().count;
}

namespace {
const float kNoTexture[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
}

void GlRenderer::AddRect(const DrawCommand& c, Colour rgba) {
  const float xy[8] = {c.x, c.y, c.x + c.w, c.y, c.x + c.w, c.y + c.h, c.x, c.y + c.h};
  Begin(0);
  Quad(xy, kNoTexture, rgba);
}

// A fan of triangles whose chords stray at most a quarter pixel from the ellipse.
void GlRenderer::AddOval(const DrawCommand& c, Colour rgba) {
  const double rx = c.w / 2.0, ry = c.h / 2.0;
  const double cx = c.x + rx, cy = c.y + ry;
  const double r = std::max(std::abs(rx), std::abs(ry));
  int n = 8;
  if (r > 0.25) {
    const double sides = std::ceil(std::numbers::pi / std::acos(1.0 - 0.25 / r));
    n = std::clamp(TruncSat(sides), 8, 256);
  }
  Begin(0);
  double px = cx + rx, py = cy;
  for (int i = 1; i <= n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    const double qx = cx + rx * std::cos(a), qy = cy + ry * std::sin(a);
    const float xy[8] = {static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(px),
                         static_cast<float>(py), static_cast<float>(qx), static_cast<float>(qy),
                         static_cast<float>(qx), static_cast<float>(qy)};
    Quad(xy, kNoTexture, rgba);  // one triangle: the last two corners are one point
    px = qx, py = qy;
  }
}

// A line is a quad of the line width around the segment between the two pixel centres, starting
// half a pixel before the first centre and ending half a pixel before the last one, or half a
// pixel beyond it with lastpixel: a horizontal line from x1 to x2 covers x1..x2-1, or x1..x2.
void GlRenderer::AddLine(const DrawCommand& c, Colour rgba) {
  const double x1 = c.x + 0.5, y1 = c.y + 0.5, x2 = c.w + 0.5, y2 = c.h + 0.5;
  const double half = c.state.linewidth / 2.0;
  const double len = std::hypot(x2 - x1, y2 - y1);
  if (!(half > 0) || !std::isfinite(len)) return;
  double dx = 1, dy = 0;  // a line of length 0 is its last pixel
  if (len > 0) {
    dx = (x2 - x1) / len;
    dy = (y2 - y1) / len;
  } else if (!c.lastpixel) {
    return;
  }
  const double end = c.lastpixel ? 0.5 : -0.5;
  const double sx = x1 - dx * 0.5, sy = y1 - dy * 0.5;
  const double ex = x2 + dx * end, ey = y2 + dy * end;
  const double nx = -dy * half, ny = dx * half;
  const float xy[8] = {static_cast<float>(sx + nx), static_cast<float>(sy + ny),
                       static_cast<float>(ex + nx), static_cast<float>(ey + ny),
                       static_cast<float>(ex - nx), static_cast<float>(ey - ny),
                       static_cast<float>(sx - nx), static_cast<float>(sy - ny)};
  Begin(0);
  Quad(xy, kNoTexture, rgba);
}

void GlRenderer::AddImage(const DrawCommand& c, Colour rgba) {
  if (!c.image || c.frame < 0 || c.frame >= static_cast<int>(c.image->frames.size())) return;
  const Image& img = *c.image;
  const unsigned tex = TextureFor(img);
  if (!tex) return;
  const auto* t = static_cast<const GpuTexture*>(img.gpu.get());
  const float u0 = static_cast<float>(img.FrameX(c.frame)) / t->width;
  const float v0 = static_cast<float>(img.FrameY(c.frame)) / t->height;
  const float u1 = static_cast<float>(img.FrameX(c.frame) + img.Width()) / t->width;
  const float v1 = static_cast<float>(img.FrameY(c.frame) + img.Height()) / t->height;
  const float xy[8] = {c.x, c.y, c.x + c.w, c.y, c.x + c.w, c.y + c.h, c.x, c.y + c.h};
  const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
  Begin(tex);
  Quad(xy, uv, rgba);
}

// ---- the frame -------------------------------------------------------------------------------------

void GlRenderer::Build(const DrawList& frame) {
  vertices_.clear();
  batches_.clear();
  for (const DrawCommand& c : frame) {
    const uint8_t blend = c.state.blend == DrawBlend::Alpha ? 255 : 0;
    const Colour rgba{c.state.r, c.state.g, c.state.b, blend, c.state.alpha};
    clip_ = c.state.clipped ? Clip{true, c.state.clipx, c.state.clipy, c.state.clipw, c.state.cliph} : Clip{};
    if (clip_.on && (clip_.w <= 0 || clip_.h <= 0) && c.kind != DrawKind::Clear) continue;  // draws nothing
    switch (c.kind) {
      case DrawKind::Clear:  // everything before it is wiped anyway
        vertices_.clear();
        batches_.clear();
        break;
      case DrawKind::Rect: AddRect(c, rgba); break;
      case DrawKind::Oval: AddOval(c, rgba); break;
      case DrawKind::Line: AddLine(c, rgba); break;
      case DrawKind::Image: AddImage(c, rgba); break;
    }
  }
}

// NOTE: the vertex buffer keeps its size and is orphaned (given fresh storage of the same size)
// before each frame's vertices go in, so a frame never waits for the GPU to finish reading the
// last one; it is made larger, twice what is needed, only when a frame does not fit.
void GlRenderer::Upload() {
  const std::size_t quads = vertices_.size() / 4;
  if (quads > iboquads_) {
    const std::size_t cover = std::max<std::size_t>(quads * 2, 1024);
    std::vector<GLuint> indices(cover * 6);
    static const GLuint kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (std::size_t q = 0; q < cover; ++q)
      for (int k = 0; k < 6; ++k) indices[q * 6 + k] = static_cast<GLuint>(q * 4 + kOrder[k]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    iboquads_ = cover;
  }
  const std::size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > vbobytes_) vbobytes_ = bytes * 2;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbobytes_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
}

namespace {

// Limits drawing to the box of logical pixels from (x, y), w x h, on a framebuffer of width x
// height; on false, to nothing but the framebuffer.
void Scissor(bool on, int32_t x, int32_t y, int32_t w, int32_t h, int width, int height) {
  if (!on) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  // The box within the framebuffer, its edges formed in 64 bits; GL counts rows from the bottom.
  const int64_t left = std::clamp<int64_t>(x, 0, width), right = std::clamp<int64_t>(int64_t{x} + w, left, width);
  const int64_t top = std::clamp<int64_t>(y, 0, height), bottom = std::clamp<int64_t>(int64_t{y} + h, top, height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<GLint>(left), static_cast<GLint>(height - bottom), static_cast<GLsizei>(right - left),
            static_cast<GLsizei>(bottom - top));
}

}  // namespace

// Clears the bound framebuffer to black and draws the built frame on it, at width x height.
void GlRenderer::Submit(int width, int height) {
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  lastdrawcalls = 0;
  lastvertices = static_cast<int>(vertices_.size());
  if (vertices_.empty() || width <= 0 || height <= 0) return;

  glUseProgram(program_);
  glUniform2f(uview_, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(utex_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  Upload();
  // Source over for the alpha blend; the masked pixels come out opaque and replace what is there.
  // The frame's own alpha stays as the clear left it.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  for (const Batch& b : batches_) {
    if (b.count == 0) continue;
    Scissor(b.clip.on, b.clip.x, b.clip.y, b.clip.w, b.clip.h, width, height);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    const auto offset = static_cast<std::size_t>(b.first) * 6 * sizeof(GLuint);
    glDrawElements(GL_TRIANGLES, b.count * 6, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset));
    ++lastdrawcalls;
  }
  glDisable(GL_SCISSOR_TEST);  // the clear and the blit of the next steps reach every pixel
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

unsigned GlRenderer::Target(int width, int height) {
  if (targetfbo_ && targetw_ == width && targeth_ == height) return targetfbo_;
  if (!targetfbo_) glGenFramebuffers(1, &targetfbo_);
  if (!targettex_) glGenTextures(1, &targettex_);
  glBindTexture(GL_TEXTURE_2D, targettex_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The order a window's pixels are kept in where GL has it: a software driver then copies the
  // frame onto the window without turning each pixel round.
#ifdef GL_BGRA
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
#else
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#endif
  glBindFramebuffer(GL_FRAMEBUFFER, targetfbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targettex_, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  targetw_ = complete ? width : 0;
  targeth_ = complete ? height : 0;
  return complete ? targetfbo_ : 0;
}

// True when the frame just built is the one the target holds: the same vertices and draw calls at
// the same size, and no texture made since (a new texture may have the number of one deleted).
bool GlRenderer::Unchanged(int width, int height) const {
  return drawnw_ == width && drawnh_ == height && drawnmade_ == texturesmade_ &&
         drawnvertices_.size() == vertices_.size() && drawnbatches_ == batches_ &&
         (vertices_.empty() ||
          std::memcmp(drawnvertices_.data(), vertices_.data(), vertices_.size() * sizeof(Vertex)) == 0);
}

// NOTE: the frame is drawn into the target and copied onto the window, and drawn again only when
// it differs from the last one: an editor at rest repeats its frame, and copying it costs a
// software GL driver far less than thousands of glyphs. The vertices built are swapped with the
// ones kept, never copied.
void GlRenderer::Draw(const DrawList& frame, int width, int height, int scale) {
  Build(frame);
  scale = std::max(scale, 1);
  const int lw = width / scale, lh = height / scale;
  const unsigned target = lw > 0 && lh > 0 ? Target(lw, lh) : 0;
  if (!target) {  // a window smaller than the scale, or no framebuffer: window pixels as they are
    drawnw_ = drawnh_ = 0;
    Submit(width, height);
    return;
  }
  if (!Unchanged(lw, lh)) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    Submit(lw, lh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::swap(drawnvertices_, vertices_);
    std::swap(drawnbatches_, batches_);
    drawnw_ = lw, drawnh_ = lh, drawnmade_ = texturesmade_;
  }
  glViewport(0, 0, width, height);
  if (lw * scale != width || lh * scale != height) {  // the rest of the window stays black
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // NOTE: GL counts rows from the bottom: the logical frame's top row goes to the window's top row.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
  glBlitFramebuffer(0, 0, lw, lh, 0, height - lh * scale, lw * scale, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace orbivane
