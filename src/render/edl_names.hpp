// The render's passes read the edit list's records and choices (src/edl) by their own names, as
// they did when the list lived here: one place names them inside the render's namespace.
#pragma once

#include "edl/edl.hpp"

namespace zorvik::render {

using edl::AudioSpec;
using edl::BubbleCorner;
using edl::BubbleShape;
using edl::Bumper;
using edl::ColorAdjust;
using edl::Dub;
using edl::Edl;
using edl::FaceBubble;
using edl::Freeze;
using edl::MatteRef;
using edl::Music;
using edl::OutputCodec;
using edl::OutputQuality;
using edl::OutputSpec;
using edl::Overlay;
using edl::OverlayKind;
using edl::OverlaySpeed;
using edl::PxRect;
using edl::Range;
using edl::RangeFrame;
using edl::RenderOptions;
using edl::RenderQuality;
using edl::Sfx;
using edl::SfxSound;
using edl::TimeSpan;
using edl::Transition;
using edl::TransitionKind;
using edl::TransitionStrength;
using edl::VoiceClip;
using edl::VoiceEffect;
using edl::VoiceFx;
using edl::word;
using media::FitMode;
using media::Focus;
using media::MotionKind;
using media::RangeZoom;
using media::word;
using media::ZoomKey;

}  // namespace zorvik::render
