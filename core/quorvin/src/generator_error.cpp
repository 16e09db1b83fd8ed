#include "src/generator_error.hpp"

#include <ostream>

namespace quorvin {
namespace {

struct Printer {
  std::ostream& out;
  void operator()(const GeneratorError::IO& io) const { out << "IO(" << io.error << ")"; }
  void operator()(const GeneratorError::ThumbnailEngine& engine) const {
    out << "ThumbnailEngine(" << engine.error << ")";
  }
  void operator()(const GeneratorError::CString& text) const { out << "CString(" << text.error << ")"; }
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const GeneratorError& error) {
  std::visit(Printer{out}, error.variant);
  return out;
}

}  // namespace quorvin
