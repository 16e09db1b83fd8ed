#pragma once

// Everything public of the media.common component.

#include "media_common/debug_form.hpp"
#include "media_common/decode_error.hpp"

// Request side.
#include "media_common/effect.hpp"
#include "media_common/request.hpp"
#include "media_common/transformation.hpp"

// Reply side.

// Packet framing.
