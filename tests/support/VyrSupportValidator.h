// Checks that the faces, triangles and curves of a tessellated support agree with one another, for
// the geometry tests to run after every edit of a support:
//   - owners: every face of the support names the support, every triangle names the face whose
//     array holds it, and its three nodes lie in the node array of one of the faces;
//   - neighbours: the ring of every side closes, through edge codes 0 to 2, on the side it started
//     from, and every triangle on it joins the same two node numbers; a triangle across a side is a
//     triangle of a face of the support; the type of a side is the one its ring gives (free and
//     consistent sides regular, a neighbour running the same way reversed, three or more
//     triangles non-manifold);
//   - curves: every curve of the support has abscissas that start at 0 and never decrease, and the
//     triangles that a curve on triangles keeps under its points belong to the support's faces.
// Each problem is reported with the face and triangle (or the curve) it was found on.
#pragma once

#include <gtest/gtest.h>
#include <initializer_list>

class VyrQelTessFace;
class VyrQelTessSupport;

// Success when every check holds; otherwise the list of problems found, one a line. The faces made
// by hand for the support that its face array does not hold are checked with it, as its own.
::testing::AssertionResult SupportIsSound(const VyrQelTessSupport& support,
                                          std::initializer_list<const VyrQelTessFace*> handFaces = {});

// Records a non-fatal failure of the calling test, with the problems, when a check does not hold.
#define ExpectSupportSound(...) EXPECT_TRUE(SupportIsSound(__VA_ARGS__))
