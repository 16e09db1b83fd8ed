// ResponseEnvelope encode and decode: ours against libprotobuf's generated
// code and, for decoding, against protozero reading into the same structs.
#include <protozero/pbf_reader.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "codec_bench.hpp"
#include "media_common/response_envelope.hpp"
#include "media_common_reference.pb.h"

namespace media::common::bench {
namespace {

// A named envelope; the name becomes the last part of each benchmark name and of each comparison
// label.
struct Sample {
  std::string name;
  ResponseEnvelope envelope;
};

// fixed_reply carries a Response whose metadata is a present but empty MediaReference;
// full_media_info sets every MediaInfo field and a thumbnail url in a MediaReferenceInfo held as
// the reference's state.
std::vector<Sample> samples() {
  const MediaInfo full{"file:///media/clips/holiday.mp4",
                       1920,
                       1080,
                       29.97f,
                       125.5f,
                       2,
                       "h264",
                       "Ann Example",
                       "Holiday",
                       90.0f,
                       ContentType::Video,
                       true};
  const MediaReference reference{"6f1c8e3a-2b4d-4c5e-9f70-1a2b3c4d5e6f",
                                 MediaReferenceInfo{full, ThumbnailInfo{"file:///media/thumbs/holiday.png"}}};
  return {{"fixed_reply", ResponseEnvelope{Response{MediaReference{}, {}}}},
          {"full_media_info", ResponseEnvelope{Response{reference, {}}}}};
}

// A hand-written protozero decoder into our structs, as a lean baseline. Like
// protozero itself, it does not check that texts are UTF-8.

void assign(std::string& text, protozero::pbf_reader& reader) {
  // The length-delimited payload replaces the string's contents, so when a field repeats, the last
  // value wins.
  const auto view = reader.get_view();
  text.assign(view.data(), view.size());
}

// The reader is taken by value, so each embedded message is walked by its own reader over its own
// bytes; unknown fields are skipped so that later fields still parse.
void read_media_info(protozero::pbf_reader reader, MediaInfo& info) {
  while (reader.next()) {
    switch (reader.tag()) {
      case 1:
        assign(info.url, reader);
        break;
      case 2:
        info.width = reader.get_uint32();
        break;
      case 3:
        info.height = reader.get_uint32();
        break;
      case 4:
        info.fps = reader.get_float();
        break;
      case 5:
        info.duration = reader.get_float();
        break;
      case 6:
        info.num_audio_channels = reader.get_uint32();
        break;
      case 7:
        assign(info.codec, reader);
        break;
      case 8:
        assign(info.artist, reader);
        break;
      case 9:
        assign(info.title, reader);
        break;
      case 10:
        info.rotation = reader.get_float();
        break;
      case 11:
        // The number is cast without a check, so an unnamed value passes through, as ContentType
        // permits.
        info.content_type = static_cast<ContentType>(reader.get_enum());
        break;
      case 12:
        info.has_alpha_channel = reader.get_bool();
        break;
      default:
        reader.skip();
    }
  }
}

void read_media_reference_info(protozero::pbf_reader reader, MediaReferenceInfo& info) {
  while (reader.next()) {
    switch (reader.tag()) {
      case 1:
        // present reuses a media_info that is already set, so a repeated field 1 merges into the
        // same struct.
        read_media_info(reader.get_message(), present(info.media_info));
        break;
      case 2: {
        ThumbnailInfo& thumbnail = present(info.thumbnail_info);
        protozero::pbf_reader body = reader.get_message();
        while (body.next()) {
          // Only the thumbnail url, field 1, is read; every other field is skipped.
          body.tag() == 1 ? assign(thumbnail.url, body) : body.skip();
        }
        break;
      }
      default:
        reader.skip();
    }
  }
}

// The held member of `oneof` when it is a `Member`, else a new default one.
template <class Member, class Oneof>
Member& member(std::optional<Oneof>& oneof) {
  // If the oneof already holds this member, it is reused so that repeated fields merge into it. If
  // it holds another member or nothing, it is replaced by a fresh member built in place, which
  // drops the old contents.
  if (oneof) {
    if (auto* held = std::get_if<Member>(&*oneof)) {
      return *held;
    }
  }
  // wire::Fresh builds the member without zero-filling it first, matching the decoder under test.
  return std::get<Member>(oneof.emplace(std::in_place_type<Member>, wire::Fresh<Member>{}));
}

void read_media_reference(protozero::pbf_reader reader, MediaReference& reference) {
  while (reader.next()) {
    switch (reader.tag()) {
      case 1:
        assign(reference.uuid, reader);
        break;
      case 2:
        // Field 2 selects the Success member of the state oneof; a later field 3 or 4 switches it
        // to Error or Progress, so the last one read wins.
        read_media_reference_info(reader.get_message(), member<MediaReference::Success>(reference.state));
        break;
      case 3: {
        MediaError& error = member<MediaReference::Error>(reference.state);
        protozero::pbf_reader body = reader.get_message();
        while (body.next()) {
          // Both arms of the conditional must be void, hence the cast around the assignment; skip
          // already returns void.
          body.tag() == 1 ? void(error.error_code = static_cast<ErrorCode>(body.get_enum())) : body.skip();
        }
        break;
      }
      case 4: {
        // No Progress fields are read: the call only selects the member, and the body is walked to
        // its end with skip.
        member<MediaReference::Progress>(reference.state);
        protozero::pbf_reader body = reader.get_message();
        while (body.next()) {
          body.skip();
        }
        break;
      }
      default:
        reader.skip();
    }
  }
}

// Field 1 selects the Response member of the result oneof and field 2 the Error member, under the
// same reuse-or-replace rule as member.
ResponseEnvelope decode_with_protozero(std::span<const std::uint8_t> bytes) {
  ResponseEnvelope envelope;
  protozero::pbf_reader reader(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (reader.next()) {
    switch (reader.tag()) {
      case 1: {
        Response& response = member<Response>(envelope.result);
        protozero::pbf_reader body = reader.get_message();
        while (body.next()) {
          switch (body.tag()) {
            case 1:
              read_media_reference(body.get_message(), present(response.metadata));
              break;
            case 2: {
              const auto view = body.get_view();
              // The bytes replace any earlier snapshot, copied into the vector.
              response.snapshot.assign(view.data(), view.data() + view.size());
              break;
            }
            default:
              body.skip();
          }
        }
        break;
      }
      case 2: {
        Error& error = member<Error>(envelope.result);
        protozero::pbf_reader body = reader.get_message();
        while (body.next()) {
          body.tag() == 1 ? assign(error.message, body) : body.skip();
        }
        break;
      }
      default:
        reader.skip();
    }
  }
  return envelope;
}

// Runs during static initialization; register_codec_benchmarks aborts the process there if
// libprotobuf or this decoder does not reproduce our encoding of a sample.
const bool kRegistered = [] {
  for (const Sample& sample : samples()) {
    register_codec_benchmarks<ResponseEnvelope, reference::ResponseEnvelope>("ResponseEnvelope", sample.name,
                                                                             sample.envelope, decode_with_protozero);
  }
  return true;
}();

}  // namespace
}  // namespace media::common::bench
