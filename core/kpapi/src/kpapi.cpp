#include "kpapi/kpapi.hpp"

// The stand-in keeps the settings a renderer would need later and renders
// nothing.

kpRenderCreateOptions::kpRenderCreateOptions()
    : resourcePath(nullptr),
      graphicsBackend(0),
      debugLogging(false),
      reserved0{},
      cacheBytes(64u << 20),
      offscreen(false),
      reserved1{},
      maxWidth(1024),
      maxHeight(1024),
      workerThreads(0),
      sharedContext(0) {}

kpThumbnailRenderer::kpThumbnailRenderer(const kpRenderCreateOptions& options)
    // The caller frees the path text once we return, so keep a copy.
    : resourcePath_(options.resourcePath ? options.resourcePath : ""),
      graphicsBackend_(options.graphicsBackend),
      reserved_{} {}

kpThumbnailRenderer::~kpThumbnailRenderer() = default;
