/*
 * Maps the whole reply tree to and from reference::ResponseEnvelope and draws random envelopes.
 * Anonymous to/from overloads handle MediaInfo, MediaReferenceInfo and MediaReference; the public
 * ReferenceOf members handle the envelope and hand the metadata down to them. Optional messages
 * are set in the reference only when present and read back only when their has_ is true, so
 * presence survives both directions. The random generators give most fields a chance to hold their
 * default so left-out fields are covered.
 */
#include "response_envelope_reference.hpp"

#include "canonical.hpp"

#include <utility>
#include <variant>

namespace media::common::testing {
namespace {

// Ours to libprotobuf's, one message at a time.

void to(const MediaInfo& info, reference::MediaInfo& out) {
  out.set_url(info.url);
  out.set_width(info.width);
  out.set_height(info.height);
  out.set_fps(info.fps);
  out.set_duration(info.duration);
  out.set_num_audio_channels(info.num_audio_channels);
  out.set_codec(info.codec);
  out.set_artist(info.artist);
  out.set_title(info.title);
  out.set_rotation(info.rotation);
  // The cast passes unnamed enum numbers through unchanged.
  out.set_content_type(static_cast<reference::ContentType>(info.content_type));
  out.set_has_alpha_channel(info.has_alpha_channel);
}

void to(const MediaReferenceInfo& info, reference::MediaReferenceInfo& out) {
  // mutable_ calls create the sub-message, so calling one for an absent member would mark it
  // present.
  if (info.media_info) {
    to(*info.media_info, *out.mutable_media_info());
  }
  if (info.thumbnail_info) {
    out.mutable_thumbnail_info()->set_url(info.thumbnail_info->url);
  }
}

void to(const MediaReference& media_reference, reference::MediaReference& out) {
  out.set_uuid(media_reference.uuid);
  // No state leaves the oneof unset.
  if (!media_reference.state) {
    return;
  }
  if (const auto* success = std::get_if<MediaReference::Success>(&*media_reference.state)) {
    to(*success, *out.mutable_success());
  } else if (const auto* error = std::get_if<MediaReference::Error>(&*media_reference.state)) {
    out.mutable_error()->set_error_code(static_cast<reference::ErrorCode>(error->error_code));
  } else {
    // Progress carries no fields; mutable_progress only selects the member.
    out.mutable_progress();
  }
}

// libprotobuf's to ours.

MediaInfo from(const reference::MediaInfo& info) {
  // Aggregate order must follow MediaInfo's members, which here also follow field numbers 1 to 12.
  return MediaInfo{info.url(),
                   info.width(),
                   info.height(),
                   info.fps(),
                   info.duration(),
                   info.num_audio_channels(),
                   info.codec(),
                   info.artist(),
                   info.title(),
                   info.rotation(),
                   static_cast<ContentType>(info.content_type()),
                   info.has_alpha_channel()};
}

MediaReferenceInfo from(const reference::MediaReferenceInfo& info) {
  MediaReferenceInfo out;
  if (info.has_media_info()) {
    out.media_info = from(info.media_info());
  }
  if (info.has_thumbnail_info()) {
    out.thumbnail_info = ThumbnailInfo{info.thumbnail_info().url()};
  }
  return out;
}

MediaReference from(const reference::MediaReference& media_reference) {
  // STATE_NOT_SET falls through to the switch's end, leaving state empty.
  MediaReference out{media_reference.uuid(), std::nullopt};
  switch (media_reference.state_case()) {
    case reference::MediaReference::kSuccess:
      out.state = from(media_reference.success());
      break;
    case reference::MediaReference::kError:
      out.state = MediaError{static_cast<ErrorCode>(media_reference.error().error_code())};
      break;
    case reference::MediaReference::kProgress:
      out.state = Progress{};
      break;
    case reference::MediaReference::STATE_NOT_SET:
      break;
  }
  return out;
}

ContentType random_content_type(RandomValues& random) {
  // Half the draws are small numbers, the rest any int32, so named and unnamed values both occur.
  return static_cast<ContentType>(random.chance(0.5) ? static_cast<std::int32_t>(random.count(4)) : random.int32());
}

ThumbnailInfo random_thumbnail_info(RandomValues& random) {
  // The thumbnail stays present with an empty url, testing a present message with no bytes inside.
  return ThumbnailInfo{random.chance(0.8) ? random.text() : ""};
}

MediaReference random_media_reference(RandomValues& random) {
  MediaReference out;
  if (random.chance(0.7)) {
    out.uuid = random.text();
  }
  // Picks no state, Success, Error, or Progress for the default branch.
  switch (random.count(3)) {
    case 0:
      break;
    case 1: {
      MediaReferenceInfo info;
      if (random.chance(0.7)) {
        info.media_info = random_media_info(random);
      }
      if (random.chance(0.7)) {
        info.thumbnail_info = random_thumbnail_info(random);
      }
      out.state = std::move(info);
      break;
    }
    case 2:
      out.state = MediaError{
          static_cast<ErrorCode>(random.chance(0.5) ? static_cast<std::int32_t>(random.count(2)) : random.int32())};
      break;
    default:
      out.state = Progress{};
  }
  return out;
}

}  // namespace

reference::ResponseEnvelope ReferenceOf<ResponseEnvelope>::to(const ResponseEnvelope& envelope) {
  reference::ResponseEnvelope out;
  if (!envelope.result) {
    return out;
  }
  if (const auto* response = std::get_if<Response>(&*envelope.result)) {
    auto& ref = *out.mutable_response();
    if (response->metadata) {
      testing::to(*response->metadata, *ref.mutable_metadata());
    }
    // snapshot is always set; its bytes are copied into a std::string.
    ref.set_snapshot(std::string(response->snapshot.begin(), response->snapshot.end()));
  } else {
    // Any result that is not a Response is taken as Error; std::get would throw bad_variant_access
    // otherwise.
    out.mutable_error()->set_message(std::get<Error>(*envelope.result).message);
  }
  return out;
}

ResponseEnvelope ReferenceOf<ResponseEnvelope>::from(const reference::ResponseEnvelope& envelope) {
  switch (envelope.result_case()) {
    case reference::ResponseEnvelope::kResponse: {
      const auto& ref = envelope.response();
      Response response{std::nullopt, {ref.snapshot().begin(), ref.snapshot().end()}};
      if (ref.has_metadata()) {
        response.metadata = testing::from(ref.metadata());
      }
      return ResponseEnvelope{std::move(response)};
    }
    case reference::ResponseEnvelope::kError:
      return ResponseEnvelope{Error{envelope.error().message()}};
    case reference::ResponseEnvelope::RESULT_NOT_SET:
      break;
  }
  // An unset result becomes an envelope with no result.
  return ResponseEnvelope{};
}

ResponseEnvelope ReferenceOf<ResponseEnvelope>::canonical(const ResponseEnvelope& envelope) {
  return testing::canonical(envelope);
}

MediaInfo random_media_info(RandomValues& random) {
  // The value is drawn before chance is called, so the random stream advances the same whether or
  // not it is kept; each field is default about a quarter of the time.
  const auto maybe = [&random]<class T>(T value) { return random.chance(0.75) ? value : T{}; };
  MediaInfo info;
  info.url = maybe(random.text());
  info.width = maybe(random.uint32());
  info.height = maybe(random.uint32());
  info.fps = maybe(random.real());
  info.duration = maybe(random.real());
  info.num_audio_channels = maybe(random.uint32());
  info.codec = maybe(random.text());
  info.artist = maybe(random.text());
  info.title = maybe(random.text());
  info.rotation = maybe(random.real());
  info.content_type = maybe(random_content_type(random));
  info.has_alpha_channel = random.chance(0.5);
  return info;
}

ResponseEnvelope random_envelope(RandomValues& random) {
  // Draw 0 gives an empty envelope, 1 to 3 an Error, and every other draw a Response.
  switch (random.count(9)) {
    case 0:
      return ResponseEnvelope{};
    case 1:
    case 2:
    case 3:
      return ResponseEnvelope{Error{random.chance(0.8) ? random.text() : ""}};
    default: {
      Response response;
      if (random.chance(0.85)) {
        // Metadata is absent in about 15 percent of Responses and snapshot empty in half.
        response.metadata = random_media_reference(random);
      }
      if (random.chance(0.5)) {
        response.snapshot = random.bytes();
      }
      return ResponseEnvelope{std::move(response)};
    }
  }
}

}  // namespace media::common::testing
