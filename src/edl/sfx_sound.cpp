/*
 * Builds ffmpeg lavfi source texts for short synthetic sounds; no audio is computed here. Small
 * helpers write the pieces of an expression in the time t, stereo_source wraps the result into an
 * aevalsrc for two channels, and builtin_sfx_source appends filters per sound. The enum value is
 * the shared key: it indexes both the words and the table of lengths, so the three have to keep
 * one order.
 */
#include "edl/sfx_sound.hpp"

#include <fmt/format.h>

#include <initializer_list>

namespace zorvik::edl {
namespace {

// Numbers in their shortest decimal form (2 for 2.0, 0.055, 1318.5).
std::string num(double value) {
  // This form ignores the locale, so the decimal mark stays a point; a comma would break the
  // expressions.
  return fmt::format("{}", value);
}

// "E" on both channels, N standing for each channel's own noise, for `seconds`.
std::string stereo_source(std::string_view expression, double seconds) {
  const auto channel = [&](std::string_view noise) {
    std::string out;
    // Every capital N is replaced, so an expression may use that letter for nothing but noise.
    // "N*0.7" becomes "(random(0)*2-1)*0.7" on the left; the brackets keep the product whole, and
    // the noise runs from -1 to 1.
    for (const char c : expression) {
      if (c == 'N') {
        out += noise;
      } else {
        out += c;
      }
    }
    return out;
  };
  // The bar separates the channels, and the quotes keep the commas inside function calls from
  // being read as the end of the filter.
  return "aevalsrc=exprs='" + channel("(random(0)*2-1)") + "|" + channel("(random(1)*2-1)") +
         "':s=48000:d=" + num(seconds);
}

// Decaying hits at the given times: "gte(t,s)*exp(-r*(t-s))" joined with "+".
std::string impulses(std::initializer_list<double> times, double rate) {
  // {0, 0.055} at rate 900 gives "gte(t,0)*exp(-900*(t-0))+gte(t,0.055)*exp(-900*(t-0.055))". The
  // sum has no brackets of its own, so a caller that multiplies several hits has to add them.
  std::string out;
  for (const double at : times) {
    if (!out.empty()) {
      out += '+';
    }
    out += fmt::format("gte(t,{0})*exp(-{1}*(t-{0}))", num(at), num(rate));
  }
  return out;
}

// A bell of frequency f, decay b, delay c and amplitude a, with partials at 2.76 and 5.4 times
// the frequency and 2.2 and 4 times the decay.
std::string bell(double frequency, double decay, double delay, double amplitude) {
  // With a delay, time is shifted and a gate holds the bell silent until it starts; without the
  // gate the decay would grow backwards before that moment. The closing factor 1-exp(-3000*t)
  // starts at 0 and so softens the attack.
  const std::string t = delay > 0 ? "(t-" + num(delay) + ")" : "t";
  const std::string gate = delay > 0 ? "gte(t," + num(delay) + ")*" : "";
  return fmt::format(
      "{0}{1}*(sin(2*PI*{2}*{3})*exp(-{4}*{3})+0.35*sin(2*PI*{5:.1f}*{3})*exp(-{6:.2f}*{3})+"
      "0.15*sin(2*PI*{7:.1f}*{3})*exp(-{8:.2f}*{3}))*(1-exp(-3000*{3}))",
      gate, num(amplitude), num(frequency), t, num(decay), 2.76 * frequency, 2.2 * decay,
      5.4 * frequency, 4 * decay);
}

// The coin's partials at 1, 3 and 5 times the frequency, at the time text `t`.
std::string coin_partials(double frequency, std::string_view t) {
  // For 987.77 the upper partials are 2963.31 and 4938.85. The outer brackets let callers multiply
  // the whole sum.
  return fmt::format("(sin(2*PI*{0}*{1})+0.33*sin(2*PI*{2:.2f}*{1})+0.2*sin(2*PI*{3:.2f}*{1}))",
                     num(frequency), t, 3 * frequency, 5 * frequency);
}

// Indexed by SfxSound, so ding is 1.2. Some expressions below repeat their length, as whoosh does
// with 0.45; change both together.
constexpr double kSeconds[] = {0.45, 0.12, 0.5, 0.09, 1.2, 1.1, 0.4, 1.3, 2, 0.95, 0.2, 0.7, 0.05};

}  // namespace

core::record::Words record_words(SfxSound) {
  return {kSfxSoundWords, 0};
}

std::string_view builtin_sound_name(SfxSound sound) {
  return kSfxSoundWords.at(static_cast<std::size_t>(sound));
}

std::optional<SfxSound> builtin_sound_named(std::string_view name) {
  // Stops one short of the end, because the last word is "file", which has no synthetic source.
  for (std::size_t i = 0; i + 1 < kSfxSoundWords.size(); ++i) {
    if (kSfxSoundWords[i] == name) {
      return static_cast<SfxSound>(i);
    }
  }
  return std::nullopt;
}

double builtin_sfx_seconds(SfxSound sound) {
  return kSeconds[static_cast<std::size_t>(sound)];
}

std::string builtin_sfx_source(SfxSound sound) {
  const double seconds = builtin_sfx_seconds(sound);
  switch (sound) {
    case SfxSound::whoosh:
      // The squared sine is 0 at both ends and peaks halfway, at 0.225 s.
      return stereo_source("N*pow(sin(PI*t/0.45),2)*0.7", seconds) +
             ",highpass=f=350,lowpass=f=5500";
    case SfxSound::pop:
      // The phase t*(900-2500*t) means a pitch of 900-5000*t, falling from 900 Hz to 300 Hz at
      // 0.12 s.
      return stereo_source("sin(2*PI*t*(900-2500*t))*exp(-30*t)*(1-exp(-800*t))*0.8", seconds);
    case SfxSound::swoosh: {
      const std::string shape =
          "*sin(2*PI*(300*t+2300*t*t))*pow(sin(PI*min(t/0.5,1)*0.5),2)*"
          "(1-pow(max(t-0.42,0)/0.08,2))*3.4";
      // The noise is low-passed first and then multiplied by a tone rising from 300 to 2600 Hz, so
      // the order matters; val(0) and val(1) keep the channels apart.
      return stereo_source("N", seconds) + ",lowpass=f=180,lowpass=f=180,aeval=exprs='val(0)" +
             shape + "|val(1)" + shape + "'";
    }
    case SfxSound::click:
      return stereo_source("N*(" + impulses({0, 0.055}, 900) + ")*0.9", seconds) +
             ",highpass=f=1500,lowpass=f=9000";
    case SfxSound::ding:
      return stereo_source(bell(1318.5, 3.2, 0, 0.42), seconds);
    case SfxSound::chime:
      return stereo_source(bell(1046.5, 4.5, 0, 0.3) + "+" + bell(1568, 3.2, 0.13, 0.3), seconds);
    case SfxSound::buzz:
      return stereo_source(
                 "(2*gte(sin(2*PI*140*t),0)-1)*(between(t,0,0.16)+between(t,0.21,0.37))*0.33",
                 seconds) +
             ",lowpass=f=1800,afade=t=out:st=0.35:d=0.05";
    case SfxSound::boom:
      // The pitch is 40+80*exp(-8*t), dropping from 120 Hz towards 40 Hz.
      return stereo_source(
                 "(sin(2*PI*(40*t+10*(1-exp(-8*t))))*exp(-3.2*t)*0.55+N*exp(-25*t)*0.3)*"
                 "(1-exp(-400*t))",
                 seconds) +
             ",lowpass=f=2500";
    case SfxSound::riser: {
      const std::string sweep = "sin(2*PI*(200*t+700*t*t))";
      const auto channel = [&](int c) {
        return fmt::format("(val({})*{}*3.2+0.16*{})*pow(t/2,2.2)", c, sweep, sweep);
      };
      return stereo_source("N", seconds) + ",lowpass=f=300,lowpass=f=300,aeval=exprs='" +
             channel(0) + "|" + channel(1) + "',afade=t=out:st=1.97:d=0.03";
    }
    case SfxSound::typing:
      return stereo_source("(N*0.8+0.5*sin(2*PI*230*t))*(" +
                               impulses({0, 0.11, 0.2, 0.34, 0.43, 0.57, 0.66, 0.81}, 350) + ")",
                           seconds) +
             ",highpass=f=900,lowpass=f=6000";
    case SfxSound::shutter:
      return stereo_source("N*(" + impulses({0}, 300) + "+0.7*" + impulses({0.07}, 180) + ")*0.8",
                           seconds) +
             ",highpass=f=600,lowpass=f=7000";
    case SfxSound::coin:
      // The first note fades to 0 at 0.08 s, just where the second starts from 0, so the change
      // makes no jump.
      return stereo_source("lt(t,0.08)*" + coin_partials(987.77, "t") +
                               "*(1-pow(t/0.08,6))*0.55+gte(t,0.08)*" +
                               coin_partials(1318.5, "(t-0.08)") +
                               "*exp(-5*(t-0.08))*(1-exp(-1500*(t-0.08)))*0.55",
                           seconds) +
             ",afade=t=in:d=0.003";
    case SfxSound::file:
      break;
  }
  return "anullsrc=r=48000:cl=stereo,atrim=duration=0.05";
}

}  // namespace zorvik::edl
