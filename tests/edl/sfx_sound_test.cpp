// The synthetic sounds' exact source texts, which the render, the editor export and the preview
// share.
#include "edl/sfx_sound.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace zorvik::edl {
namespace {

// The comparison is by text, not by sound, so a change in spacing, term order or number format
// fails too: "12.80" and "18.00" keep their trailing zeros.
TEST(BuiltinSfx, TheSourceTexts) {
  // Three partials at 1, 2.76 and 5.4 times 1318.5 Hz; the higher ones fade faster, at 2.2 and 4
  // times the base rate of 3.2. The last factor is 0 at t=0 and about 0.95 after 1 ms, so the tone
  // starts without a jump.
  const std::string ding =
      "0.42*(sin(2*PI*1318.5*t)*exp(-3.2*t)+0.35*sin(2*PI*3639.1*t)*exp(-7.04*t)+0.15*sin(2*PI*"
      "7119.9*t)*exp(-12.80*t))*(1-exp(-3000*t))";
  // Two strikes built like the ding, the second 0.13 s later. Its gte gate is needed because the
  // shifted exponentials grow huge for t below 0.13.
  const std::string chime =
      "0.3*(sin(2*PI*1046.5*t)*exp(-4.5*t)+0.35*sin(2*PI*2888.3*t)*exp(-9.90*t)+0.15*sin(2*PI*"
      "5651.1*t)*exp(-18.00*t))*(1-exp(-3000*t))+gte(t,0.13)*0.3*(sin(2*PI*1568*(t-0.13))*exp(-"
      "3.2*(t-0.13))+0.35*sin(2*PI*4327.7*(t-0.13))*exp(-7.04*(t-0.13))+0.15*sin(2*PI*8467.2*(t-"
      "0.13))*exp(-12.80*(t-0.13)))*(1-exp(-3000*(t-0.13)))";
  // Eight strokes at uneven gaps of 0.09 to 0.15 s; each gate keeps a stroke at zero until its own
  // start time.
  const std::string keys =
      "gte(t,0)*exp(-350*(t-0))+gte(t,0.11)*exp(-350*(t-0.11))+gte(t,0.2)*exp(-350*(t-0.2))+gte("
      "t,0.34)*exp(-350*(t-0.34))+gte(t,0.43)*exp(-350*(t-0.43))+gte(t,0.57)*exp(-350*(t-0.57))+"
      "gte(t,0.66)*exp(-350*(t-0.66))+gte(t,0.81)*exp(-350*(t-0.81))";
  // The first note's envelope reaches 0 at 0.08 s, just where the second starts from 0, so the
  // change of pitch has no step.
  const std::string coin =
      "lt(t,0.08)*(sin(2*PI*987.77*t)+0.33*sin(2*PI*2963.31*t)+0.2*sin(2*PI*4938.85*t))*(1-pow(t/"
      "0.08,6))*0.55+gte(t,0.08)*(sin(2*PI*1318.5*(t-0.08))+0.33*sin(2*PI*3955.50*(t-0.08))+0.2*"
      "sin(2*PI*6592.50*(t-0.08)))*exp(-5*(t-0.08))*(1-exp(-1500*(t-0.08)))*0.55";
  // Starts with "*" because it is appended to val(0) and val(1). The phase 300t+2300t² sweeps the
  // pitch from 300 Hz to 2600 Hz at 0.5 s, where the last factor has closed the sound to 0.
  const std::string swoosh =
      "*sin(2*PI*(300*t+2300*t*t))*pow(sin(PI*min(t/0.5,1)*0.5),2)*(1-pow(max(t-0.42,0)/0.08,2))"
      "*3.4";
  // The parenthesis that closes after the second sine is opened by "(val(0)" or "(val(1)" in the
  // table below.
  const std::string riser =
      "*sin(2*PI*(200*t+700*t*t))*3.2+0.16*sin(2*PI*(200*t+700*t*t)))*pow(t/2,2.2)";
  // "|" separates the left and right channel. Noise uses random(0) on the left and random(1) on
  // the right, which keep separate generator states. SfxSound::file has no synthesis, so its text
  // is 0.05 s of silence.
  const std::pair<SfxSound, std::string> cases[] = {
      {SfxSound::whoosh,
       "aevalsrc=exprs='(random(0)*2-1)*pow(sin(PI*t/0.45),2)*0.7|(random(1)*2-1)*pow(sin(PI*t/"
       "0.45),2)*0.7':s=48000:d=0.45,highpass=f=350,lowpass=f=5500"},
      {SfxSound::pop,
       "aevalsrc=exprs='sin(2*PI*t*(900-2500*t))*exp(-30*t)*(1-exp(-800*t))*0.8|sin(2*PI*t*(900-"
       "2500*t))*exp(-30*t)*(1-exp(-800*t))*0.8':s=48000:d=0.12"},
      {SfxSound::swoosh,
       "aevalsrc=exprs='(random(0)*2-1)|(random(1)*2-1)':s=48000:d=0.5,lowpass=f=180,lowpass=f="
       "180,aeval=exprs='val(0)" +
           swoosh + "|val(1)" + swoosh + "'"},
      {SfxSound::click,
       "aevalsrc=exprs='(random(0)*2-1)*(gte(t,0)*exp(-900*(t-0))+gte(t,0.055)*exp(-900*(t-0.055)"
       "))*0.9|(random(1)*2-1)*(gte(t,0)*exp(-900*(t-0))+gte(t,0.055)*exp(-900*(t-0.055)))*0.9':"
       "s=48000:d=0.09,highpass=f=1500,lowpass=f=9000"},
      {SfxSound::ding, "aevalsrc=exprs='" + ding + "|" + ding + "':s=48000:d=1.2"},
      {SfxSound::chime, "aevalsrc=exprs='" + chime + "|" + chime + "':s=48000:d=1.1"},
      {SfxSound::buzz,
       "aevalsrc=exprs='(2*gte(sin(2*PI*140*t),0)-1)*(between(t,0,0.16)+between(t,0.21,0.37))*0."
       "33|(2*gte(sin(2*PI*140*t),0)-1)*(between(t,0,0.16)+between(t,0.21,0.37))*0.33':s=48000:d="
       "0.4,lowpass=f=1800,afade=t=out:st=0.35:d=0.05"},
      {SfxSound::boom,
       "aevalsrc=exprs='(sin(2*PI*(40*t+10*(1-exp(-8*t))))*exp(-3.2*t)*0.55+(random(0)*2-1)*exp(-"
       "25*t)*0.3)*(1-exp(-400*t))|(sin(2*PI*(40*t+10*(1-exp(-8*t))))*exp(-3.2*t)*0.55+(random(1)"
       "*2-1)*exp(-25*t)*0.3)*(1-exp(-400*t))':s=48000:d=1.3,lowpass=f=2500"},
      {SfxSound::riser,
       "aevalsrc=exprs='(random(0)*2-1)|(random(1)*2-1)':s=48000:d=2,lowpass=f=300,lowpass=f=300,"
       "aeval=exprs='(val(0)" +
           riser + "|(val(1)" + riser + "',afade=t=out:st=1.97:d=0.03"},
      {SfxSound::typing, "aevalsrc=exprs='((random(0)*2-1)*0.8+0.5*sin(2*PI*230*t))*(" + keys +
                             ")|((random(1)*2-1)*0.8+0.5*sin(2*PI*230*t))*(" + keys +
                             ")':s=48000:d=0.95,highpass=f=900,lowpass=f=6000"},
      {SfxSound::shutter,
       "aevalsrc=exprs='(random(0)*2-1)*(gte(t,0)*exp(-300*(t-0))+0.7*gte(t,0.07)*exp(-180*(t-0."
       "07)))*0.8|(random(1)*2-1)*(gte(t,0)*exp(-300*(t-0))+0.7*gte(t,0.07)*exp(-180*(t-0.07)))*0."
       "8':s=48000:d=0.2,highpass=f=600,lowpass=f=7000"},
      {SfxSound::coin,
       "aevalsrc=exprs='" + coin + "|" + coin + "':s=48000:d=0.7,afade=t=in:d=0.003"},
      {SfxSound::file, "anullsrc=r=48000:cl=stereo,atrim=duration=0.05"},
  };
  for (const auto& [sound, text] : cases) {
    EXPECT_EQ(builtin_sfx_source(sound), text) << builtin_sound_name(sound);
  }
  EXPECT_EQ(builtin_sound_named("coin"), SfxSound::coin);
  // Looking up by name is narrower than the table above: "file" has a source text but is not a
  // built-in name.
  EXPECT_EQ(builtin_sound_named("file"), std::nullopt);
  EXPECT_EQ(builtin_sound_named("Whoosh"), std::nullopt);
}

}  // namespace
}  // namespace zorvik::edl
