// Slit-like holes: recognising a hole contour or closed wire as an internal crack and sewing it
// shut through the modifier, step by step from its tip.
#pragma once

#include "VyrResult.h"

class VyrQelTopEdge;
class VyrQelTopFace;
class VyrQelTopFaceContour;
class VyrQelTopManager;
class VyrQelTopModifier;
class VyrQelTopPositionOnEdge;
class VyrQelTopVertex;
class VyrQelTopWire;

class VyrQelTopInternalCracks
{
public:
  static bool IsApplicable(VyrQelTopManager* manager);
  static bool IsContourInternalCrack(VyrQelTopFaceContour* contour);
  static bool IsInternalCrack(VyrQelTopWire* wire);
  // The narrowest gap across the contour (a length).
  static double ComputeMinimalGap(VyrQelTopFaceContour* contour);
  static bool TouchesSeveralFaces(VyrQelTopFaceContour* contour);
  static HRESULT SewInternalCrack(VyrQelTopModifier* modifier, VyrQelTopFace* holeFace);
  // One sewing step from the tip; the tip may be replaced. Returns the step code.
  static short SewButtonOneStep(VyrQelTopModifier* modifier, VyrQelTopVertex*& tip, VyrQelTopFace* holeFace,
                                VyrQelTopEdge* edge1, VyrQelTopEdge* edge2, int step);
  // Where the next stitch cuts (lengthTolerance a length). Returns the step code.
  static short ComputeSewStep(VyrQelTopFace* holeFace, VyrQelTopVertex* tip, VyrQelTopVertex* tipAgain,
                              VyrQelTopEdge* edge1, VyrQelTopEdge* edge2, double lengthTolerance,
                              VyrQelTopPositionOnEdge& cut, VyrQelTopVertex*& far2, VyrQelTopVertex*& far1,
                              int step);
};
