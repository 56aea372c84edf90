// A judge of shell meshes for the tests, written apart from the library so that it shares none of
// its code: it takes the elements of a meshed part by their corner nodes and checks them against the
// body the part was meshed on.
//
// An element is broken when, at one of its corners, the normal of the two sides meeting there does
// not point the way of the element's own normal (a flat, concave or folded element). A side used by
// three elements or more is an overlap; a side of two elements that both run it the same way is a
// flipped pair. The sides of one element are the mesh's border: their length is summed, and each
// must lie near a free edge of the body (an edge of one face). Every node must lie near a face of
// the body.
#pragma once

class VyrBody;
class VyrIQelMeshPart;

struct VyrSurfaceReport
{
  int elements = 0;
  int quadrangles = 0;
  int broken = 0;
  int overusedSides = 0;
  int flippedSides = 0;
  double area = 0.0;
  double borderLength = 0.0;
  int nodesOffTheBody = 0;       // farther than the tolerance from every face of the body
  int borderSidesOffTheBody = 0;  // border sides whose middle is farther than the border tolerance
                                  // from every free edge of the body
};

// `onBody`: the largest distance of a node from the body's faces; `onBorder`: that of a border
// side's middle from the body's free edges.
VyrSurfaceReport VyrCheckSurfaceMesh(VyrIQelMeshPart* part, VyrBody* body, double onBody, double onBorder);
