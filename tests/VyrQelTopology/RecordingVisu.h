// A debug visualisation that keeps what it is asked to draw, for the tests of the drawings that
// algorithms make while a developer follows them.
#pragma once

#include "VyrIQelTopologyVisuDebug.h"

#include <array>
#include <string>
#include <vector>

// Each draw call appends what it keeps of its arguments to the vector for its kind and answers
// S_OK. A test can so read back the calls of one kind in order, but not the order between kinds.
class VyrTestRecordingVisu : public VyrIQelTopologyVisuDebug
{
  VYR_DECLARE_CLASS(VyrTestRecordingVisu)

public:
  struct Drawn
  {
    std::array<double, 3> at;
    int colour;
    std::string text;
  };
  struct DrawnLine
  {
    std::array<double, 3> from;
    std::array<double, 3> to;
    int colour;
  };
  struct DrawnObject
  {
    // Borrowed: the recorder never deletes it, so follow it only while the object lives.
    VyrQelTopologicalObject* object;
    int colour;
    int width;
  };

  HRESULT DrawPoint(const double point[3], VyrQelVisuDedugColor colour, int, int) override
  {
    points.push_back({{point[0], point[1], point[2]}, colour, ""});
    return S_OK;
  }
  // Keeps the origin and colour; the direction is dropped, so tests cannot check it.
  HRESULT DrawVector(const double origin[3], const double*, VyrQelVisuDedugColor colour) override
  {
    vectors.push_back({{origin[0], origin[1], origin[2]}, colour, ""});
    return S_OK;
  }
  HRESULT DrawLine(const double* from, const double* to, VyrQelVisuDedugColor colour, int) override
  {
    lines.push_back({{{from[0], from[1], from[2]}}, {{to[0], to[1], to[2]}}, colour});
    return S_OK;
  }
  HRESULT DrawObject(VyrQelTopologicalObject* object, VyrQelVisuDedugColor colour, int width) override
  {
    objects.push_back({object, colour, width});
    return S_OK;
  }
  HRESULT DrawText(const double point[3], const char* text, VyrQelVisuDedugColor colour,
                   VyrQelVisuDebugAnchorPoint) override
  {
    // Copied into a std::string, so the text must not be null.
    texts.push_back({{point[0], point[1], point[2]}, colour, text});
    return S_OK;
  }
  // Leaves the records in place, so drawings made before a clear can still be checked.
  HRESULT Clear() override { return S_OK; }

  std::vector<Drawn> points;
  std::vector<Drawn> vectors;
  std::vector<DrawnLine> lines;
  std::vector<DrawnObject> objects;
  std::vector<Drawn> texts;
};
