#pragma once

// Everything public of the media.common component. The wire/ headers are the
// codec's own, shared by the message sources and their tests; programs use
// the messages and the framing.

#include "media_common/debug_form.hpp"
#include "media_common/decode_error.hpp"

// Request side.
#include "media_common/effect.hpp"
#include "media_common/request.hpp"
#include "media_common/transformation.hpp"

// Reply side.
#include "media_common/content_type.hpp"
#include "media_common/error.hpp"
#include "media_common/error_code.hpp"
#include "media_common/media_error.hpp"
#include "media_common/media_info.hpp"
#include "media_common/media_reference.hpp"
#include "media_common/media_reference_info.hpp"
#include "media_common/progress.hpp"
#include "media_common/response.hpp"
#include "media_common/response_envelope.hpp"
#include "media_common/thumbnail_info.hpp"

// Packet framing.
#include "media_common/pipes/packet.hpp"
