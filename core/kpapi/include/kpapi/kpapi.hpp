#pragma once

// The interface of kpAPI, the rendering library that the generator links
// against. Its binary layout is fixed: the generator writes option members by
// offset and allocates renderer objects itself.

#include <cstddef>
#include <cstdint>
#include <string>

// Creation options of a renderer. Default construction sets every member;
// callers overwrite the ones they care about.
struct kpRenderCreateOptions {
  kpRenderCreateOptions();

  const char* resourcePath;  // UTF-8, NUL-terminated; read during construction only
  std::uint32_t graphicsBackend;
  bool debugLogging;
  std::uint8_t reserved0[3];
  std::uint64_t cacheBytes;
  bool offscreen;
  std::uint8_t reserved1[7];
  std::uint32_t maxWidth;
  std::uint32_t maxHeight;
  std::uint64_t workerThreads;
  std::uint64_t sharedContext;
};

static_assert(sizeof(kpRenderCreateOptions) == 56);
static_assert(offsetof(kpRenderCreateOptions, resourcePath) == 0);
static_assert(offsetof(kpRenderCreateOptions, graphicsBackend) == 8);
static_assert(offsetof(kpRenderCreateOptions, debugLogging) == 12);
static_assert(offsetof(kpRenderCreateOptions, offscreen) == 24);
static_assert(offsetof(kpRenderCreateOptions, sharedContext) == 48);

// A thumbnail renderer. Objects are 880 bytes and are released through the
// virtual destructor, the first entry of the virtual table.
class kpThumbnailRenderer {
 public:
  // Builds a renderer from the options, or throws.
  explicit kpThumbnailRenderer(const kpRenderCreateOptions& options);
  virtual ~kpThumbnailRenderer();

  kpThumbnailRenderer(const kpThumbnailRenderer&) = delete;
  kpThumbnailRenderer& operator=(const kpThumbnailRenderer&) = delete;

 private:
  std::string resourcePath_;
  std::uint32_t graphicsBackend_;
  // Room the library keeps for state it does not publish.
  std::byte reserved_[880 - sizeof(void*) - sizeof(std::string) - sizeof(std::uint32_t)];
};

static_assert(sizeof(kpThumbnailRenderer) == 880);
