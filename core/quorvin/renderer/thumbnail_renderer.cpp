/*
 * Wraps one library thumbnail renderer. The constructor logs a line, fills the creation options
 * from the given path plus fixed values, then allocates the library object. The destructor logs a
 * line and deletes that object.
 */
#include "renderer/thumbnail_renderer.hpp"

#include <iostream>

#include "kpapi/kpapi.hpp"

namespace quorvin {

ThumbnailRenderer::ThumbnailRenderer(const char* resourcePath) : m_renderer(nullptr) {
  // std::endl flushes, so the line is out even if the library constructor then throws.
  std::cerr << "ThumbnailRenderer constructor called" << std::endl;
  kpRenderCreateOptions options;
  options.resourcePath = resourcePath;
  options.graphicsBackend = 2;
  options.debugLogging = false;
  options.offscreen = true;
  options.sharedContext = 0;
  // A new-expression frees the block itself when the library constructor throws.
  m_renderer = new kpThumbnailRenderer(options);
}

ThumbnailRenderer::~ThumbnailRenderer() {
  std::cerr << "ThumbnailRenderer destructor called" << std::endl;
  delete m_renderer;
}

void ThumbnailRenderer::process_request() {}

}  // namespace quorvin
