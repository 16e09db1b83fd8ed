// Runs a libFuzzer target without libFuzzer, so that any compiler can build
// it: each file or directory argument is fed to it, then, with
// --mutations N, N seeded random mutations of those inputs.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each input gets its own allocation of its exact size, so that ASan sees
// any read past its end.
void run(const Bytes& input) {
  const auto copy = std::make_unique<std::uint8_t[]>(input.size());
  std::copy(input.begin(), input.end(), copy.get());
  LLVMFuzzerTestOneInput(copy.get(), input.size());
}

Bytes mutate(Bytes input, std::mt19937_64& random) {
  const auto pick = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound)(random); };
  for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
    switch (pick(3)) {
      case 0:
        if (!input.empty()) {
          input[pick(input.size() - 1)] = static_cast<std::uint8_t>(random());
        }
        break;
      case 1:
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(pick(input.size())),
                     static_cast<std::uint8_t>(random()));
        break;
      case 2:
        if (!input.empty()) {
          input.erase(input.begin() + static_cast<std::ptrdiff_t>(pick(input.size() - 1)));
        }
        break;
      default:
        input.resize(pick(input.size()));
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Bytes> inputs;
  std::size_t mutations = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mutations" && i + 1 < argc) {
      mutations = std::stoul(argv[++i]);
    } else if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg)) {
        inputs.push_back(read_file(entry.path()));
      }
    } else {
      inputs.push_back(read_file(arg));
    }
  }
  for (const Bytes& input : inputs) {
    run(input);
  }
  std::mt19937_64 random(1);
  for (std::size_t i = 0; i < mutations && !inputs.empty(); ++i) {
    run(mutate(inputs[i % inputs.size()], random));
  }
  std::cout << "ran " << inputs.size() << " inputs and " << mutations << " mutations\n";
  return 0;
}
