// Writes the example parts of examples/ from the modeller's small bodies:
//
//   vyrqel-examples FOLDER
//
// bracket.step          an L-bracket: legs of 60 and 40 mm, 30 mm wide, bent at an inner radius of 5 mm
// plate-with-hole.step  a 100 × 60 mm plate with a hole of radius 10 mm at its centre
// hook.step             a wire: a 50 mm segment and an arc of radius 20 mm turning by a quarter turn
#include "VyrBodyBuilder.h"
#include "VyrMathConstants.h"
#include "VyrStepWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: vyrqel-examples FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const struct
  {
    const char* name;
    VyrBody_var body;
  } examples[] = {
      {"bracket.step", VyrBodyBuilder::BentSheet(60.0, 40.0, 30.0, 5.0)},
      {"plate-with-hole.step", VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 10.0)},
      {"hook.step", VyrBodyBuilder::LineAndArc({0.0, 0.0, 0.0}, 50.0, 20.0, VyrPI / 2.0)},
  };
  for (const auto& example : examples)
  {
    std::string message;
    const std::string path = folder + "/" + example.name;
    if (FAILED(VyrStepWriter::Write(path.c_str(), example.body.Get(), &message)))
    {
      std::fprintf(stderr, "vyrqel-examples: %s\n", message.c_str());
      return 1;
    }
  }
  return 0;
}
