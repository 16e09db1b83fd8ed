/*
 * Prints a ThumbnailEngineError by visiting its variant with one overload per alternative: IO and
 * Nul wrap their payload's printed form in their name, and InvalidPath prints its name bare.
 */
#include "renderer/thumbnail_engine_error.hpp"

#include <ostream>

namespace quorvin {
namespace {

struct Printer {
  std::ostream& out;
  void operator()(const ThumbnailEngineError::IO& io) const { out << "IO(" << io.error << ")"; }
  void operator()(const ThumbnailEngineError::Nul& nul) const { out << "Nul(" << nul.error << ")"; }
  void operator()(const ThumbnailEngineError::InvalidPath&) const { out << "InvalidPath"; }
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const ThumbnailEngineError& error) {
  std::visit(Printer{out}, error.variant);
  return out;
}

}  // namespace quorvin
