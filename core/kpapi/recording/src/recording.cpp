/*
 * Implements the kpAPI options constructor and the renderer constructor and destructor so that
 * each call is noted in one process-wide Record instead of building anything. The constructor
 * copies the options record byte for byte and reads the path text while the call runs, then may
 * throw on request. The destructor notes its object's address, so tests can pair constructions
 * with destructions by pointer and check the order of events.
 */
#include "kpapi_recording/recording.hpp"

#include <cstring>

namespace kpapi_recording {

Record& record() {
  static Record instance;
  return instance;
}

std::array<std::byte, sizeof(kpRenderCreateOptions)> default_options_bytes() {
  const kpRenderCreateOptions options;
  std::array<std::byte, sizeof(kpRenderCreateOptions)> bytes;
  std::memcpy(bytes.data(), &options, sizeof options);
  return bytes;
}

}  // namespace kpapi_recording

namespace {
const char kDefaultPath[] = "default path";
}

kpRenderCreateOptions::kpRenderCreateOptions()
    : resourcePath(kDefaultPath),
      graphicsBackend(7),
      debugLogging(true),
      reserved0{0x11, 0x12, 0x13},
      cacheBytes(0x1111111111111111),
      offscreen(false),
      reserved1{0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27},
      maxWidth(0x31313131),
      maxHeight(0x32323232),
      workerThreads(0x4141414141414141),
      sharedContext(0x5151515151515151) {}

kpThumbnailRenderer::kpThumbnailRenderer(const kpRenderCreateOptions& options)
    : graphicsBackend_(options.graphicsBackend), reserved_{} {
  auto& record = kpapi_recording::record();
  // A null path is noted as empty text; the path is read now because it is only promised to live
  // during the call.
  kpapi_recording::Construction construction{this, {}, options.resourcePath ? options.resourcePath : ""};
  std::memcpy(construction.options.data(), &options, sizeof options);
  record.events.emplace_back("constructor");
  record.constructions.push_back(std::move(construction));
  // The throw comes after the record is written, so the failed construction stays noted; an
  // unfinished constructor gets no destructor call, so its address never joins destroyed.
  if (record.throw_from_constructor) throw kpapi_recording::ConstructorFailure{};
}

kpThumbnailRenderer::~kpThumbnailRenderer() {
  auto& record = kpapi_recording::record();
  record.events.emplace_back("destructor");
  record.destroyed.push_back(this);
}
