#pragma once

class kpThumbnailRenderer;

namespace quorvin {

// Owns one renderer of the kpAPI library. Its two lines go to standard error:
// standard output carries the reply packets.
class ThumbnailRenderer {
 public:
  // Writes "ThumbnailRenderer constructor called", then builds the library
  // renderer from the resource folder path (UTF-8, NUL-terminated, read during
  // the call only). Whatever the allocation or the library throws goes on to
  // the caller; the library's block is then freed and no destructor runs.
  explicit ThumbnailRenderer(const char* resourcePath);
  // Writes "ThumbnailRenderer destructor called", then releases the library
  // renderer through its virtual destructor.
  virtual ~ThumbnailRenderer();

  ThumbnailRenderer(const ThumbnailRenderer&) = delete;
  ThumbnailRenderer& operator=(const ThumbnailRenderer&) = delete;

  // The per-request operation; it does nothing.
  void process_request();

 private:
  kpThumbnailRenderer* m_renderer;
};

}  // namespace quorvin
