// The comparison of two placed bodies (or of one body with itself) for the interference operators:
// the steps that find how they meet and the interference that says it.
#pragma once

#include "VyrPolyInterference.h"
#include "VyrPolyPlacedBody.h"

#include <memory>
#include <vector>

class VyrPolyInterfCaptureFilter;

struct VyrPolyComparisonSettings
{
  double reportDistance = 0.0;  // bodies apart closer than this are reported (clearance)
  double resolution = 1.0e-3;   // points closer than this to a surface lie on it
  bool inclusion = false;
  bool insideOpen = false;
  bool surfacicWarning = false;
  bool waterTightness = false;
  bool fullResult = false;
  bool clearanceMeshes = false;
  bool vectors = false;
  std::vector<const VyrPolyInterfCaptureFilter*> filters;
};

class VyrPolyCoupleComparison
{
public:
  VyrPolyCoupleComparison(const VyrPolyComparisonSettings& settings, const VyrPolyPlacedBody& first,
                          const VyrPolyPlacedBody& second);

  // The interference of the two bodies; null when they do not interfere.
  std::unique_ptr<VyrPolyInterference> Compare();
  // The clash of a body with itself: its triangles that cross each other away from shared vertices.
  static std::unique_ptr<VyrPolyInterference> CompareSelf(const VyrPolyComparisonSettings& settings,
                                                          const VyrPolyPlacedBody& body);

  // Whether a body holds what lies inside its faces.
  static bool IsContainer(const VyrPolyComparisonSettings& settings, const VyrPolyPlacedBody& body);

private:
  enum Mark : unsigned char
  {
    kCross = 1,
    kTouch = 2,
    kNear = 4,
    kInside = 8,
  };
  struct Side
  {
    const VyrPolyPlacedBody* body;
    std::vector<unsigned char> marks;
    bool any[16] = {};
  };

  void CollectPairs();
  void ComparePair(int a, int b);
  bool Captured(int a, int b) const;
  void FindInside(Side& side, const Side& other);
  std::unique_ptr<VyrPolyInterference> Decide();
  void FillMaps(VyrPolyInterference& interference, unsigned char meshMarks, unsigned char remainingMarks) const;
  // Per vertex of either body inside the other: the way out for the first body, and the vertex.
  std::vector<std::pair<VyrMathVector, VyrMathVector>> WaysOut() const;
  void ComputePenetration(VyrPolyInterference& clash) const;

  const VyrPolyComparisonSettings& _settings;
  Side _sides[2];
  bool _filtered = false;
  double _minDistance = -1.0;
  VyrMathVector _closest[2];
};
