// gl_renderer: turns a frame's drawing list into OpenGL 3.3 core (SDL backend) or OpenGL ES 3.0
// (WebGL2, web backend) calls.
// Every shape and image is a quad (four vertices; an oval is a fan of quads whose last two corners
// are one point) indexed through one fixed index buffer, so a glyph costs four vertices of 24 bytes.
// A new draw call only where the texture or the clip rectangle changes (shapes need no texture, so
// a run of shapes and images of one Image under one clip is one call). Both blends draw in one call:
// each vertex carries its own, and the masked one writes opaque pixels through the same blending. The buffers are kept from frame to frame and grow only when a frame
// needs more than any before it. Needs a current GL context.
// The frame is drawn at its logical size into a texture of its own, then copied onto the window (at
// a drawing scale above 1 that many times larger, nearest neighbour: one framebuffer blit); a frame
// that builds the same vertices and draw calls as the last one is not drawn again, only copied.
// Threads: on the thread whose OpenGL context is current, the window layer's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/backend.h"

namespace orbivane {

class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shader and makes the buffers; false with a one-line reason when it cannot.
  bool Init(std::string* error);
  // Draws the frame onto a cleared back buffer of width x height window pixels (origin top left),
  // every logical pixel of it as scale x scale window pixels. Whatever is left over at the right and
  // bottom (less than scale pixels, when the window is no multiple of it) stays black.
  void Draw(const DrawList& frame, int width, int height, int scale = 1);
  // Forgets the context (call before it is destroyed): textures still held by images are then
  // released without GL calls.
  void Release();

  // Statistics of the last frame, for tests and benchmarks.
  int lastdrawcalls = 0;
  int lastvertices = 0;  // four a quad

 private:
  // The colour of a command: red, green and blue as bytes (normalised by GL), its blend as the
  // fourth byte (0 masked, 255 alpha), the alpha as a float so that the masked rule sees exactly
  // the alpha the program set.
  struct Colour {
    uint8_t r, g, b, blend;
    float a;
  };
  struct Vertex {
    float x, y, u, v;  // u < 0: no texture
    Colour c;
  };
  // A clip rectangle in logical pixels (on false: none).
  struct Clip {
    bool on = false;
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Clip&) const = default;
  };
  struct Batch {
    unsigned texture;
    int first, count;  // in quads
    Clip clip;
    bool operator==(const Batch&) const = default;
  };

  unsigned TextureFor(const Image& image);
  void Begin(unsigned texture);
  void Quad(const float* xy, const float* uv, Colour c);  // xy, uv: 4 corners in order
  void AddRect(const DrawCommand& c, Colour col);
  void AddOval(const DrawCommand& c, Colour col);
  void AddLine(const DrawCommand& c, Colour col);
  void AddImage(const DrawCommand& c, Colour col);
  void Build(const DrawList& frame);
  // Uploads the built vertices, growing the buffers when they are too small.
  void Upload();
  void Submit(int width, int height);
  // The framebuffer of the logical frame at that size, made or remade as needed; 0 if it cannot be.
  unsigned Target(int width, int height);
  bool Unchanged(int width, int height) const;

  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  std::size_t vbobytes_ = 0;   // the vertex buffer's size
  std::size_t iboquads_ = 0;   // quads the index buffer covers
  unsigned targetfbo_ = 0, targettex_ = 0;    // the logical frame
  int targetw_ = 0, targeth_ = 0;
  int uview_ = -1, utex_ = -1;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  Clip clip_;  // the clip of the command being built
  // The frame the target holds, as built (its width 0: none), and how many textures had been made.
  std::vector<Vertex> drawnvertices_;
  std::vector<Batch> drawnbatches_;
  int drawnw_ = 0, drawnh_ = 0;
  uint64_t texturesmade_ = 0, drawnmade_ = 0;
  // Shared with every texture's deleter: false once the context is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(false);
};

}  // namespace orbivane
