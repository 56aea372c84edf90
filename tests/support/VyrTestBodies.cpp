#include "VyrTestBodies.h"

#include "VyrBodyBuilder.h"

#include <cmath>
#include <numbers>

namespace VyrTestBodies
{
using std::numbers::pi;

VyrBody_var Plate() { return VyrBodyBuilder::Rectangle(100.0, 50.0); }
VyrBody_var PlateWithHole() { return VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 10.0); }
VyrBody_var LBracket() { return VyrBodyBuilder::BentSheet(40.0, 30.0, 20.0, 5.0); }
VyrBody_var Tube() { return VyrBodyBuilder::Tube(10.0, 40.0); }
VyrBody_var TJunction() { return VyrBodyBuilder::TJunction(30.0, 20.0, 10.0); }
VyrBody_var Strip(double length, double width) { return VyrBodyBuilder::Rectangle(length, width); }
VyrBody_var Trapezoid(double length, double narrow, double wide)
{
  return VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {length, 0.0, 0.0}, {length, wide, 0.0}, {0.0, narrow, 0.0}});
}
VyrBody_var FoldBack(double degrees)
{
  const double half = 0.5 * degrees * pi / 180.0;
  const double x = 30.0 * std::cos(half);
  const double y = 30.0 * std::sin(half);
  // The plate with its spike, and the face around the spike, which shares the spike's edges.
  return VyrBodyBuilder::PolygonSheets(
      {{{0.0, 0.0, 0.0}, {x, -y, 0.0}, {x, -20.0, 0.0}, {x + 60.0, -20.0, 0.0}, {x + 60.0, 20.0, 0.0},
        {x, 20.0, 0.0}, {x, y, 0.0}},
       {{-10.0, -20.0, 0.0}, {x, -20.0, 0.0}, {x, -y, 0.0}, {0.0, 0.0, 0.0}, {x, y, 0.0}, {x, 20.0, 0.0},
        {-10.0, 20.0, 0.0}}});
}
VyrBody_var TwoArcs(double gap) { return VyrBodyBuilder::Lens(20.0, gap); }
VyrBody_var Box() { return VyrBodyBuilder::Box(10.0, 20.0, 30.0); }
VyrBody_var Sphere() { return VyrBodyBuilder::Sphere(10.0); }
VyrBody_var Wire() { return VyrBodyBuilder::LineAndArc({0.0, 0.0, 0.0}, 50.0, 20.0, 0.5 * pi); }

const std::vector<Named>& SmallBodies()
{
  static const std::vector<Named> bodies = {
      {"plate", Plate, 5000.0, 0.0},
      {"plate with hole", PlateWithHole, 6000.0 - 100.0 * pi, 0.0},
      {"L-bracket", LBracket, 1400.0 + 50.0 * pi, 0.0},
      {"tube", Tube, 800.0 * pi, 0.0},
      {"T-junction", TJunction, 800.0, 0.0},
      {"box", Box, 2200.0, 0.0},
      {"sphere", Sphere, 400.0 * pi, 0.0},
      {"wire", Wire, 0.0, 50.0 + 10.0 * pi},
  };
  return bodies;
}
}  // namespace VyrTestBodies

#if defined(VYR_SANITIZE)
// The kernel makes its STEP reading tables once, on the first read, and frees them in no way the leak
// checker sees; the kernel is built without frame pointers, so its stacks stop at its allocator.
// Its STEP writing loses the coordinates of the directions it converts (GeomToStep_MakeDirection).
// (In this file because every program that builds or reads bodies links it.)
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:Standard_MMgrRaw::Allocate\nleak:Standard_MMgrRaw::Reallocate\nleak:IFSelect_Editor\n"
         "leak:GeomToStep_MakeDirection\n";
}
#endif
