/*
 * Pins the FFmpeg filter text that zooms into a range of video. range_zoom_chain first fits the
 * picture to the output size; if there is a zoom, the result goes through the pad vz to a
 * perspective filter, whose corner expressions are put together from the zoom and centre
 * expressions tested further down. Inside these expressions register 2 holds the time, 1 the
 * progress between two keys, 0 the zoom factor and 3 a moving centre, so a store must stand in
 * front of the loads that read it.
 */
#include "media/range_zoom.hpp"

#include "media/fit_chain.hpp"
#include "media/zoom_keys.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::media {
namespace {

using testing::zoom_key;
using testing::zoom_of;

// Takes the expected fit part from the real fit_video_chain, so a change in that text does not
// break the zoom tests. The output pad is named without brackets, unlike the input.
std::string fit_into(std::string_view pad) {
  return fit_video_chain("[0:v]", pad, {.width = 1080, .height = 1920, .fps = 30},
                         FitMode::crop_center);
}

TEST(FmtNum5, RoundsToFiveDecimals) {
  EXPECT_EQ(fmt_num5(0.123456), "0.12346");
  EXPECT_EQ(fmt_num5(2), "2");
  EXPECT_EQ(fmt_num5(0), "0");
  // Rounds to minus zero, which must be written without its sign.
  EXPECT_EQ(fmt_num5(-0.000001), "0");
  EXPECT_EQ(fmt_num5(2.000004), "2");
  EXPECT_EQ(fmt_num5(-1.5), "-1.5");
}

// A factor of 1 at both keys, no zoom at all and a zoom without keys give the same text: no vz pad
// and no perspective filter.
TEST(RangeZoomChain, NoZoomGoesStraightToTheOutput) {
  EXPECT_EQ(range_zoom_chain("[0:v]", {.width = 1080, .height = 1920, .fps = 30},
                             FitMode::crop_center, zoom_of({zoom_key(0, 1.0), zoom_key(2, 1.0)})),
            fit_into("v"));
  EXPECT_EQ(range_zoom_chain("[0:v]", {.width = 1080, .height = 1920, .fps = 30},
                             FitMode::crop_center, std::nullopt),
            fit_into("v"));
  EXPECT_EQ(range_zoom_chain("[0:v]", {.width = 1080, .height = 1920, .fps = 30},
                             FitMode::crop_center, zoom_of({})),
            fit_into("v"));
}

TEST(RangeZoomChain, StaticZoomWorkedExample) {
  EXPECT_EQ(range_zoom_chain("[0:v]", {.width = 1080, .height = 1920, .fps = 30},
                             FitMode::crop_center, zoom_of({zoom_key(0, 1.3)})),
            fit_into("vz") +
                ";[vz]perspective=x0='0.5*W*(1-1/1.3)':y0='0.4*H*(1-1/1.3)':x1='0.5*W*(1-1/1.3)+"
                "W/1.3':y1='0.4*H*(1-1/1.3)':x2='0.5*W*(1-1/1.3)':y2='0.4*H*(1-1/1.3)+H/1.3':"
                "x3='0.5*W*(1-1/1.3)+W/1.3':y3='0.4*H*(1-1/1.3)+H/1.3':interpolation=cubic,"
                "setsar=1,format=yuv420p[v]");
}

TEST(RangeZoomChain, EasedZoomWorkedExample) {
  // Eased progress between the keys: at 1 s ld(1) is 0.5, so 0.5*0.5*(3-2*0.5) = 0.5 and the
  // factor is 1 + 0.5*0.5 = 1.25.
  const std::string e =
      "if(lt(ld(2),0),1,if(lt(ld(2),2),st(1,(ld(2)-0)/2);1+0.5*ld(1)*ld(1)*(3-2*ld(1)),1.5))";
  // Frames count from 1, so frame 31 at 30 fps gives (31-1)/30 = 1 s. The time must be stored
  // before the zoom expression loads it.
  const std::string p = "st(2,(in-1)/(30))";
  const std::string x0 = p + ";st(0," + e + ");0.5*W*(1-1/ld(0))";
  const std::string y0 = p + ";st(0," + e + ");0.4*H*(1-1/ld(0))";
  // Appending works because ; binds weaker than +, so the width is added to the last term alone.
  const std::string x1 = x0 + "+W/ld(0)";
  const std::string y1 = y0 + "+H/ld(0)";
  EXPECT_EQ(range_zoom_chain("[0:v]", {.width = 1080, .height = 1920, .fps = 30},
                             FitMode::crop_center, zoom_of({zoom_key(0, 1.0), zoom_key(2, 1.5)})),
            fit_into("vz") + ";[vz]perspective=x0='" + x0 + "':y0='" + y0 + "':x1='" + x1 +
                "':y1='" + y0 + "':x2='" + x0 + "':y2='" + y1 + "':x3='" + x1 + "':y3='" + y1 +
                "':interpolation=cubic:eval=frame,setsar=1,format=yuv420p[v]");
}

TEST(RangeZoomChain, LinearAndCloseKeys) {
  // The flag on the second key makes the stretch leading up to it linear: at 2 s the factor is 1.2
  // + 0.4*1/2 = 1.4. Before 1 s the first key's value holds.
  const auto chain =
      range_zoom_chain("[0:v]", {.width = 1080, .height = 1920, .fps = 30}, FitMode::crop_center,
                       zoom_of({zoom_key(1, 1.2), zoom_key(3, 1.6, true)}));
  EXPECT_NE(chain.find("st(0,if(lt(ld(2),1),1.2,if(lt(ld(2),3),1.2+0.4*(ld(2)-1)/2,1.6)));"),
            std::string::npos)
      << chain;
  // A pair 0.00005 s apart adds no step of its own.
  const auto close =
      range_zoom_chain("[0:v]", {.width = 1080, .height = 1920, .fps = 30}, FitMode::crop_center,
                       zoom_of({zoom_key(0, 1.0), zoom_key(0.00005, 1.4)}));
  EXPECT_NE(close.find("st(0,if(lt(ld(2),0),1,1.4));"), std::string::npos) << close;
}

TEST(RangeZoomChain, MovingCentreJumpsAtTheKey) {
  // Both keys have the factor 1.2, so the centre is all that moves. The left cut jumps at 1.5 s
  // from 0.5*1080/6 = 90 pixels to 0.3*1080/6 = 54. The filter must therefore be evaluated per
  // frame, and the steady vertical centre goes through register 3 as well.
  auto zoom = zoom_of({zoom_key(0, 1.2), zoom_key(1.5, 1.2)});
  zoom.keys[1].x = 0.3;
  const auto chain = range_zoom_chain("[0:v]", {.width = 1080, .height = 1920, .fps = 30},
                                      FitMode::crop_center, zoom);
  EXPECT_NE(chain.find(";st(3,if(lt(ld(2),1.5),0.5,0.3));ld(3)*W*(1-1/ld(0))"), std::string::npos)
      << chain;
  EXPECT_NE(chain.find(";st(3,0.4);ld(3)*H*(1-1/ld(0))"), std::string::npos) << chain;
  EXPECT_NE(chain.find(":eval=frame"), std::string::npos);
}

TEST(ZoomCentreExpr, StepsOnlyWhereTheTextChanges) {
  auto zoom = zoom_of({zoom_key(0, 1.2), zoom_key(1.5, 1.2), zoom_key(3, 1.2)});
  zoom.keys[0].x = 0.3;
  zoom.keys[1].x = 0.7;
  zoom.keys[2].x = 0.7;
  // The third key repeats 0.7 and adds no step.
  EXPECT_EQ(zoom_centre_expr(zoom, Axis::x), "if(lt(ld(2),1.5),0.3,0.7)");
  EXPECT_EQ(zoom_centre_expr(zoom, Axis::y), "0.4");
  // 1.3 is held to 1, and 2.000004 is written as 2. Later keys stand on the outside: at 2.5 s the
  // test against 3 holds, the one against 2 fails, and the centre is 1.
  zoom.keys[1].x = 1.3;
  zoom.keys[1].t = 2.000004;
  EXPECT_EQ(zoom_centre_expr(zoom, Axis::x), "if(lt(ld(2),3),if(lt(ld(2),2),0.3,1),0.7)");
  EXPECT_EQ(zoom_centre_expr(RangeZoom{}, Axis::y), "0.5");
}

TEST(ZoomKeyCentres, KeysKeepTheCentreBefore) {
  auto zoom = zoom_of({zoom_key(0, 1), zoom_key(1, 1.2), zoom_key(2, 1.3)});
  zoom.x = 0.6;
  // Set on the middle key alone, 0.2 carries on to the last one. No key has an x, so they take the
  // zoom's own 0.6.
  zoom.keys[1].y = 0.2;
  const std::vector<std::pair<double, double>> expected = {{0.6, 0.4}, {0.6, 0.2}, {0.6, 0.2}};
  EXPECT_EQ(zoom_key_centres(zoom), expected);
}

TEST(ZoomOffsetExpr, KeepsTheCentrePrelude) {
  // The centre text may hold several statements; the product that follows applies to its last one,
  // ld(3). The flag adds the visible size, which turns the near edge into the far one.
  EXPECT_EQ(zoom_offset_expr("P", "E", "st(3,0.3);ld(3)", "W", true),
            "P;st(0,E);st(3,0.3);ld(3)*W*(1-1/ld(0))+W/ld(0)");
  EXPECT_EQ(zoom_offset_expr("P", "E", "0.4", "H", false), "P;st(0,E);0.4*H*(1-1/ld(0))");
}

}  // namespace
}  // namespace zorvik::media
