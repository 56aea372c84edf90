// Measures a body's tessellation against what the modeller promises: every side within the step,
// every triangle and segment within the sag, the same points on both sides of every edge, the
// body tidy (no closed face, no degenerate edge, no two vertices at one point).
#pragma once

#include "VyrBody.h"

#include <string>

struct VyrTessellationReport
{
  bool tessellated = false;  // the builder succeeded
  int faces = 0;
  int triangles = 0;
  int edges = 0;
  double area = 0.0;                 // of every triangle
  double worstSag = 0.0;             // largest distance of a triangle centre or side middle to its surface
  double worstSagAt[3] = {0, 0, 0};  // where it is
  int worstSagFace = 0;              // on which face (tag)
  double longestSide = 0.0;          // of a triangle or of an edge's polyline
  int unsharedEdges = 0;             // edges whose points differ between their faces or from their polyline
  int emptyFaces = 0;                // faces left without triangles
  int closedFaces = 0;               // faces whose boundary holds an edge twice
  int degenerateEdges = 0;           // edges of no length, without curve, or with one vertex at both ends
  int coincidentVertices = 0;        // pairs of vertices closer than the body's resolution
  std::string firstProblem;
};

// Tessellates with (sag, step, angle) and measures. The sag is measured on every `sagSampling`-th
// triangle only (1: all), by projecting onto the face's surface.
VyrTessellationReport VyrCheckTessellation(VyrBody& body, double sag, double step, double angle,
                                           int sagSampling = 1);
